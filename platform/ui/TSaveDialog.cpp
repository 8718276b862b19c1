#include "TSaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

// "PNG picture (*.png)", the form the dialog shows and matches names with.
QString FilterText(const TSaveDialog::TFilter& filter)
{
    return QString::fromStdString(filter.Title + " (*" + filter.Extension + ")");
}

// The extension without its dot, as the dialog's default suffix.
QString Suffix(const TSaveDialog::TFilter& filter)
{
    return QString::fromStdString(filter.Extension).mid(1);
}

} // namespace

TSaveDialog::TSaveDialog(QWidget* owner) : Owner(owner)
{
}

bool TSaveDialog::Execute()
{
    QStringList filters;
    for (const TFilter& filter : Filters)
        filters << FilterText(filter);
    QFileDialog dialog(Owner, QString::fromStdString(Title),
                       InitialDir.empty() ? QDir::currentPath() : QString::fromStdString(InitialDir));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (FilterIndex < Filters.size()) {
        dialog.selectNameFilter(filters[static_cast<qsizetype>(FilterIndex)]);
        dialog.setDefaultSuffix(Suffix(Filters[FilterIndex]));
    }
    // A name typed without an extension gets the one of the kind of file chosen, before the
    // dialog asks about replacing a file of that name.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& text) {
        const qsizetype index = filters.indexOf(text);
        if (index >= 0)
            dialog.setDefaultSuffix(Suffix(Filters[static_cast<std::size_t>(index)]));
    });
    dialog.selectFile(QString::fromStdString(FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first().toStdString();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        FilterIndex = static_cast<std::size_t>(chosen);
    return true;
}
