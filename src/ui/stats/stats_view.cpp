/*
 * Builds a page with two graph pictures above a block of counter texts, and keeps both up to date
 * through signals. The graphs come from Statistics: a helper object owned by the page copies them
 * into labels, at once while the page is visible and otherwise when it is next shown. The texts
 * come ready-made from TransferCounters and are set again whenever it reports a changed block.
 * Both paths also run once during construction, so the page does not wait for a first signal.
 */
#include "ui/stats/stats_view.h"

#include "program/program.h"
#include "supervisor/statistics.h"
#include "uploads/transfer_counters.h"
#include "uploads/uploads.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace torvane {

namespace {

QFrame* loweredFrame(QWidget* parent, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setGeometry(geometry);
    return frame;
}

// Places a label by hand at x, y inside its parent; no layout manages it, so its size is settled
// here. The object name is set only when one is given.
QLabel* label(const QString& text, QWidget* parent, int x, int y, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    l->move(x, y);
    // Empty labels are the ones filled later. Sized to their text they would have almost no width,
    // and setText does not resize a label outside a layout, so 220 pixels are reserved.
    l->setMinimumWidth(text.isEmpty() ? 220 : 0);
    l->adjustSize();
    return l;
}

// Puts the graphs into their labels as they are drawn, once a second. A label's picture
// shares the drawing, so the next drawing first copies it; while the view is hidden the
// labels keep the picture they have and take the newest when the view shows again.
class GraphLabels : public QObject {
public:
    GraphLabels(const Statistics& stats, QWidget* page, QLabel* dl, QLabel* ul)
        : QObject(page), m_stats(stats), m_page(page), m_dl(dl), m_ul(ul) {
        // The filter on the page is what tells this object of the Show event; as a child of the
        // page it is deleted with it.
        page->installEventFilter(this);
        connect(&stats, &Statistics::graphsDrawn, this, [this] {
            if (m_page->isVisible()) take();
            else m_behind = true;
        });
        take();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_page && event->type() == QEvent::Show && m_behind) take();
        // The event is only observed; returning true would keep the page from handling it.
        return false;
    }

private:
    // Clears the mark before copying, so a later Show without a new drawing in between does no
    // work.
    void take() {
        m_behind = false;
        m_dl->setPixmap(QPixmap::fromImage(m_stats.dlimg()));
        m_ul->setPixmap(QPixmap::fromImage(m_stats.ulimg()));
    }

    const Statistics& m_stats;
    QWidget* m_page;
    QLabel* m_dl;
    QLabel* m_ul;
    bool m_behind = false;  // a drawing came while the view was hidden
};

}  // namespace

QWidget* createStatsView(Program& program, QWidget* parent) {
    Statistics& stats = program.statistics();
    TransferCounters& counters = program.uploads().counters();

    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("statsview"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Upper area: the two graphs side by side.
    auto* upper = new QWidget(page);
    // The right frame ends at 432 + 418 = 850 and the bottom at 8 + 322 = 330; a margin of 8 gives
    // 858 x 338.
    upper->setMinimumSize(432 + 418 + 8, 8 + 322 + 8);
    QLabel* images[2];
    const char* names[2] = {"dlimg", "ulimg"};
    for (int i = 0; i < 2; ++i) {
        QFrame* frame = loweredFrame(upper, QRect(i == 0 ? 8 : 432, 8, 418, 322));
        images[i] = new QLabel(frame);
        images[i]->setObjectName(QString::fromLatin1(names[i]));
        images[i]->setGeometry(1, 1, 416, 320);
    }
    new GraphLabels(stats, page, images[0], images[1]);
    layout->addWidget(upper, 1);

    // Lower area: the transfer counters.
    auto* lower = new QWidget(page);
    lower->setFixedHeight(157);
    QFrame* block = loweredFrame(lower, QRect(8, 8, 417, 145));
    QLabel* title = label(QStringLiteral("Transferstatistic:"), block, 8, 8);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The label was sized for the normal font; bold text is wider and would be cut off.
    title->adjustSize();
    int captionsRight = 0;
    for (auto [text, y] : {std::pair{"Downloaded this session:", 32}, {"Uploaded this session:", 48},
                           {"Downloaded all sessions:", 64}, {"Uploaded all sessions:", 80},
                           {"Upload / Download Ratio:", 104}})
        captionsRight = std::max(captionsRight, label(QString::fromLatin1(text), block, 8, y)->geometry().right());
    // Values start at x 144, or further right when the font makes the captions wider.
    const int x = std::max(144, captionsRight + 8);
    QLabel* values[] = {
        label({}, block, x, 32, QStringLiteral("stat_dl_session")),
        label({}, block, x, 48, QStringLiteral("stat_ul_session")),
        label({}, block, x, 64, QStringLiteral("stat_dl_all")),
        label({}, block, x, 80, QStringLiteral("stat_ul_all")),
        label({}, block, x, 104, QStringLiteral("stat_dlul_ratio_session")),
        label({}, block, x, 120, QStringLiteral("stat_dlul_ratio_all")),
    };
    // The array of label pointers is copied into the lambda, because the local one is gone when
    // the signal arrives. The texts below must stay in the same order as the labels in values.
    auto showTexts = [&counters, values] {
        const TransferBlockTexts& t = counters.transferBlock();
        const QString texts[] = {t.stat_dl_session, t.stat_ul_session, t.stat_dl_all,
                                 t.stat_ul_all,     t.stat_dlul_ratio_session, t.stat_dlul_ratio_all};
        for (int i = 0; i < 6; ++i) values[i]->setText(texts[i]);
    };
    showTexts();
    // With the page as context the connection ends when the page is deleted, so the label pointers
    // are not used after that.
    QObject::connect(&counters, &TransferCounters::transferBlockChanged, page, showTexts);
    layout->addWidget(lower);
    return page;
}

}  // namespace torvane
