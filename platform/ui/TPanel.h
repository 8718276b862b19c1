#pragma once
// A panel in the button-face colour with an outer and an inner bevel, each 1 pixel wide: a
// raised bevel is light on its top and left and dark on its bottom and right, a lowered one the
// other way round. It shows no text and takes no keyboard focus.

#include <QWidget>

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
public:
    explicit TPanel(QWidget* parent);

    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelCut BevelInner = TBevelCut::bvNone;

    static constexpr int BevelWidth = 1;
    // How far the panel's aligned children stay inside each of its sides.
    int AlignInset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
