/*
 * Builds the page for the statistics graph from controls bound to Settings and from Statistics,
 * which supplies the interval text and handles the choice of colours. An edit is written to
 * Settings, and Settings::changed brings the value back to the control. This round trip ends by
 * itself, because setting a spin box or slider to the value it already has emits nothing. The page
 * keeps no values beyond what its widgets show.
 */
#include "ui/settings/statistic_display_page.h"

#include "program/program.h"
#include "settings/settings.h"
#include "supervisor/statistics.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

namespace torvane {

namespace {

// A 25 x 25 colour field that reacts to any mouse button.
class Swatch : public QFrame {
public:
    Swatch(const QString& name, std::function<void()> pressed, QWidget* parent)
        : QFrame(parent), m_pressed(std::move(pressed)) {
        setObjectName(name);
        setFixedSize(25, 25);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // Without this a child widget does not paint its own background, and the colour set below
        // would not be seen.
        setAutoFillBackground(true);
    }
    void setColour(const QColor& colour) {
        // Changes one role in a copy of the palette, so the frame keeps its colours.
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepted, so the press does not go on to the parent widget.
        event->accept();
        // Called without a check, so a swatch has to be created with a real function; an empty one
        // would throw here.
        m_pressed();
    }

private:
    std::function<void()> m_pressed;
};

// A spin box bound both ways to an integer setting.
QSpinBox* boundSpin(Settings& settings, SettingKey<int> key, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(Settings::nameOf(key));
    // The upper end gives 2000000 x 1024 = 2048000000, just under the 2147483647 that a 32-bit int
    // can hold. The range is set before the value because the default one ends at 99.
    spin->setRange(0, 2'000'000);  // kb/s; times 1024 still fits the scale
    // Set before the connection below exists, so that showing the stored value does not write it
    // back.
    spin->setValue(settings.get(key));
    QObject::connect(spin, &QSpinBox::valueChanged, &settings, [&settings, key](int v) { settings.set(key, v); });
    QObject::connect(&settings, &Settings::changed, spin, [spin, &settings, key](SettingId changed) {
        // Signals are not blocked here. A value within the range is simply shown, but if 3000000
        // arrives, the box moves to 2000000 and writes that back to the setting.
        if (changed == key) spin->setValue(settings.get(key));
    });
    return spin;
}

}  // namespace

QWidget* createStatisticDisplayPage(Program& program, QWidget* parent) {
    Settings& settings = program.settings();
    Statistics& stats = program.statistics();
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("set_statistic"));
    auto* layout = new QVBoxLayout(page);

    auto* interval = new QGroupBox(QStringLiteral("Updateinterval"), page);
    auto* intervalLayout = new QVBoxLayout(interval);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(new QLabel(QStringLiteral(">"), interval));
    // The label shows the text made by Statistics, now and again after each trackBarTextChanged;
    // the slider does not write to it.
    auto* intervalText = new QLabel(stats.trackBarText(), interval);
    intervalText->setObjectName(QStringLiteral("graphupdateintlabel"));
    captionRow->addWidget(intervalText, 1);
    intervalLayout->addLayout(captionRow);
    auto* slider = new QSlider(Qt::Horizontal, interval);
    slider->setObjectName(QStringLiteral("graphupdateint"));
    // Has to come before setValue: a slider starts with 0 to 99, and a stored 100 would be cut to
    // 99.
    slider->setRange(0, 100);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    // As in boundSpin, the value is set before the slider is connected.
    slider->setValue(settings.get(S::graphupdateint));
    QObject::connect(slider, &QSlider::valueChanged, &settings,
                     [&settings](int v) { settings.set(S::graphupdateint, v); });
    QObject::connect(&settings, &Settings::changed, slider, [slider, &settings](SettingId name) {
        if (name == S::graphupdateint) slider->setValue(settings.get(S::graphupdateint));
    });
    QObject::connect(&stats, &Statistics::trackBarTextChanged, intervalText, &QLabel::setText);
    intervalLayout->addWidget(slider);
    layout->addWidget(interval);

    auto* minsize = new QGroupBox(QStringLiteral("Minsize of statistic"), page);
    auto* grid = new QGridLayout(minsize);
    grid->addWidget(new QLabel(QStringLiteral("Min download graph height:"), minsize), 0, 0);
    grid->addWidget(boundSpin(settings, S::mindlgraph, minsize), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("kbs"), minsize), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min upload graph height:"), minsize), 1, 0);
    grid->addWidget(boundSpin(settings, S::minulgraph, minsize), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("kbs"), minsize), 1, 2);
    auto* note = new QLabel(
        QStringLiteral("If the realupload/download value is higher as this settings, Torvane uses the real values."),
        minsize);
    note->setWordWrap(true);
    // Spans four columns although the rows above use three; the empty fourth one takes the spare
    // width, so the spin boxes stay next to their labels.
    grid->addWidget(note, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    layout->addWidget(minsize);

    auto* colours = new QGroupBox(QStringLiteral("Colors (click on color to configure)"), page);
    auto* colourGrid = new QGridLayout(colours);
    // Matched by index with Statistics::ColourSettings. The loop runs over the keys, so there must
    // be a caption for each of them, in the same order.
    const QString captions[] = {QStringLiteral("Background"), QStringLiteral("Lines and text"),
                                QStringLiteral("Download lines"), QStringLiteral("Upload lines")};
    const auto& keys = Statistics::ColourSettings;
    for (int i = 0; i < int(std::size(keys)); ++i) {
        const SettingKey<QColor> key = keys[i];
        // A press only asks Statistics for a choice. The field is not recoloured here but when
        // Settings::changed reports its key, so it shows the stored colour whichever way that was
        // changed.
        auto* swatch = new Swatch(Settings::nameOf(key), [&stats, key] { stats.chooseColour(key); }, colours);
        swatch->setColour(settings.get(key));
        QObject::connect(&settings, &Settings::changed, swatch, [swatch, &settings, key](SettingId changed) {
            if (changed == key) swatch->setColour(settings.get(key));
        });
        // Two colours to a row, each taking a column for the field and one for the caption: i = 3
        // puts them in row 1, columns 2 and 3.
        colourGrid->addWidget(swatch, i / 2, (i % 2) * 2);
        colourGrid->addWidget(new QLabel(captions[i], colours), i / 2, (i % 2) * 2 + 1);
    }
    auto* defaults = new QPushButton(QStringLiteral("Set defaults"), colours);
    defaults->setObjectName(QStringLiteral("setdefaultcolours"));
    QObject::connect(defaults, &QPushButton::clicked, &stats, &Statistics::setDefaultColours);
    // Row 2 is the first free one with four colours in rows 0 and 1; a fifth colour would need
    // this button moved down.
    colourGrid->addWidget(defaults, 2, 0, 1, 4, Qt::AlignLeft);
    layout->addWidget(colours);
    layout->addStretch();
    return page;
}

}  // namespace torvane
