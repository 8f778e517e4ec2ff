/*
 * Builds a fixed palette of light text on dark grey, setting the roles one by one and then dimming
 * the text roles of disabled widgets.
 */
#include "ui/shell/dark_palette.h"

namespace torvane {

QPalette DarkPalette() {
    const QColor window(53, 53, 53), base(35, 35, 35), text(225, 225, 225), muted(130, 130, 130);
    // The one-colour constructor works out a full palette from this grey, so roles not set below
    // still suit it.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(70, 70, 70));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, QColor(42, 110, 190));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(100, 170, 245));
    p.setColor(QPalette::LinkVisited, QColor(170, 140, 240));
    // setColor without a group writes all the groups, so this has to come after the calls above:
    // disabled text then drops from 225 to 130 while active and inactive text keep 225.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    return p;
}

}  // namespace torvane
