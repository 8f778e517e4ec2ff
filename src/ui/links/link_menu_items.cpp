/*
 * Adds link items to a caller's menu; a click asks the caller's function for the links or the
 * address and passes the result to the console and desktop.
 */
#include "ui/links/link_menu_items.h"

#include "foundation/console.h"
#include "foundation/prompter.h"
#include "links/copied_links_out.h"
#include "program/program.h"

#include <QAction>
#include <QMenu>

namespace torvane {

void AddCopyLinkItems(QMenu& copy, Program& program, const CopyLinkItems& items,
                      std::function<CopiedLinks(CopyForm)> linksOfSelection) {
    auto add = [&](const char* name, const QString& caption, CopyForm form) {
        QAction* a = copy.addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // The function and the form are copied, as the locals are gone by the time of a click; the
        // program is held by reference and must outlive the menu.
        QObject::connect(a, &QAction::triggered, &copy, [&program, linksOfSelection, form] {
            PublishCopiedLinks(linksOfSelection(form), program.console(), program.desktop());
        });
    };
    add(items.anchorName, QStringLiteral("<a href=\"ed2k://.....\">...</a>"), CopyForm::Anchor);
    add(items.plainName, QStringLiteral("ed2k://......"), items.plainForm);
}

QString LookupItemCaption(const Program& program) { return LookupMenuCaption(LookupSiteOf(program.settings())); }

QAction* AddLookupItem(QMenu& menu, Program& program,
                       std::function<std::optional<QString>(const LookupSite&)> addressOf) {
    QAction* a = menu.addAction(LookupItemCaption(program));
    // The site is read again at the click, so it can differ from a caption set earlier. Without an
    // address nothing is opened.
    QObject::connect(a, &QAction::triggered, &menu, [&program, addressOf] {
        if (const std::optional<QString> address = addressOf(LookupSiteOf(program.settings())))
            program.desktop().openUrl(*address);
    });
    return a;
}

}  // namespace torvane
