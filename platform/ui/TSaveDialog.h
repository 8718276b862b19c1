#pragma once
// The dialog that asks where to save a file: a folder, a name and one of several kinds of file
// (filters). It asks before a file is replaced.

#include "TObject.h"

#include <cstddef>
#include <string>
#include <vector>

class QWidget;

class TSaveDialog : public TObject {
public:
    struct TFilter {
        std::string Title;     // "PNG picture"
        std::string Extension; // with its dot: ".png"
    };

    explicit TSaveDialog(QWidget* owner);

    std::string Title;
    std::string InitialDir; // empty: the current folder
    std::string FileName;   // the name proposed; after Execute, the whole path chosen (UTF-8)
    std::vector<TFilter> Filters;
    std::size_t FilterIndex = 0; // the filter offered first; after Execute, the one chosen

    // Shows the dialog and waits. Returns false when the user cancelled; FileName and
    // FilterIndex are then as they were.
    bool Execute();

private:
    QWidget* Owner;
};
