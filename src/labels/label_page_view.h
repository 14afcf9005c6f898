#pragma once

#include <QWidget>

struct LabelPage;

// Shows one label page at a zoom: 1 is the page at its own size (a page pixel per screen
// pixel), on a grey surround.
class LabelPageView : public QWidget {
    Q_OBJECT
public:
    explicit LabelPageView(QWidget* parent = nullptr);

    void SetPage(const LabelPage* page, double zoom);
    // The space the view keeps around the page.
    static constexpr int kSurround = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LabelPage* FPage = nullptr;
    double FZoom = 1;
};
