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
        setAutoFillBackground(true);
    }
    void setColour(const QColor& colour) {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_pressed();
    }

private:
    std::function<void()> m_pressed;
};

// A spin box bound both ways to an integer setting.
QSpinBox* boundSpin(Settings& settings, const QString& name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, 2'000'000);  // kb/s; times 1024 still fits the scale
    spin->setValue(settings.integer(name));
    QObject::connect(spin, &QSpinBox::valueChanged, &settings, [&settings, name](int v) { settings.set(name, v); });
    QObject::connect(&settings, &Settings::changed, spin, [spin, &settings, name](const QString& changed) {
        if (changed == name) spin->setValue(settings.integer(name));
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
    auto* intervalText = new QLabel(stats.trackBarText(), interval);
    intervalText->setObjectName(QStringLiteral("graphupdateintlabel"));
    captionRow->addWidget(intervalText, 1);
    intervalLayout->addLayout(captionRow);
    auto* slider = new QSlider(Qt::Horizontal, interval);
    slider->setObjectName(QStringLiteral("graphupdateint"));
    slider->setRange(0, 100);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(settings.integer(QStringLiteral("graphupdateint")));
    QObject::connect(slider, &QSlider::valueChanged, &settings,
                     [&settings](int v) { settings.set(QStringLiteral("graphupdateint"), v); });
    QObject::connect(&settings, &Settings::changed, slider, [slider, &settings](const QString& name) {
        if (name == QLatin1String("graphupdateint")) slider->setValue(settings.integer(name));
    });
    QObject::connect(&stats, &Statistics::trackBarTextChanged, intervalText, &QLabel::setText);
    intervalLayout->addWidget(slider);
    layout->addWidget(interval);

    auto* minsize = new QGroupBox(QStringLiteral("Minsize of statistic"), page);
    auto* grid = new QGridLayout(minsize);
    grid->addWidget(new QLabel(QStringLiteral("Min download graph height:"), minsize), 0, 0);
    grid->addWidget(boundSpin(settings, QStringLiteral("mindlgraph"), minsize), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("kbs"), minsize), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min upload graph height:"), minsize), 1, 0);
    grid->addWidget(boundSpin(settings, QStringLiteral("minulgraph"), minsize), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("kbs"), minsize), 1, 2);
    auto* note = new QLabel(
        QStringLiteral("If the realupload/download value is higher as this settings, Torvane uses the real values."),
        minsize);
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    layout->addWidget(minsize);

    auto* colours = new QGroupBox(QStringLiteral("Colors (click on color to configure)"), page);
    auto* colourGrid = new QGridLayout(colours);
    const QString captions[] = {QStringLiteral("Background"), QStringLiteral("Lines and text"),
                                QStringLiteral("Download lines"), QStringLiteral("Upload lines")};
    const QStringList& names = Statistics::colourSettings();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        auto* swatch = new Swatch(name, [&stats, name] { stats.chooseColour(name); }, colours);
        swatch->setColour(settings.colour(name));
        QObject::connect(&settings, &Settings::changed, swatch, [swatch, &settings, name](const QString& changed) {
            if (changed == name) swatch->setColour(settings.colour(name));
        });
        colourGrid->addWidget(swatch, i / 2, (i % 2) * 2);
        colourGrid->addWidget(new QLabel(captions[i], colours), i / 2, (i % 2) * 2 + 1);
    }
    auto* defaults = new QPushButton(QStringLiteral("Set defaults"), colours);
    defaults->setObjectName(QStringLiteral("setdefaultcolours"));
    QObject::connect(defaults, &QPushButton::clicked, &stats, &Statistics::setDefaultColours);
    colourGrid->addWidget(defaults, 2, 0, 1, 4, Qt::AlignLeft);
    layout->addWidget(colours);
    layout->addStretch();
    return page;
}

}  // namespace torvane
