#pragma once
// Every setting of the program, declared once. One line per setting:
//   X(name, kind, where)
// `name` is the setting's name in code (S::name) and its control's objectName; `kind`
// its value type (SettingKind); `where` one of the placements in settings.cpp: which
// config.ini section and key keep it, its default when the key is missing, the value the
// form shows before config.ini is read, and whether its control starts usable.
//
// The order is the order in which config.ini is read (server, port and the password
// first: a handler on usepw must see the loaded password).

#define TORVANE_SETTINGS(X)                                                              \
    X(host, Text, cfg("server", QStringLiteral("localhost")))                            \
    X(port, Text, cfg("port", QStringLiteral("4001"), QStringLiteral("4000")))           \
    /* Stored scrambled under "cryptpass"; the config file code handles it. */           \
    X(pass, Text, cfg("cryptpass", QStringLiteral("murkel")))                            \
    X(updateinterval, Integer, cfg("updateinterval", 180))                               \
    X(reconnectallinterval, Integer, cfg("reconnectallinterval", 10))                    \
    X(recon, Flag, cfg("reconnect", true))                                               \
    X(usepw, Flag, cfg("usepw", true))                                                   \
    X(sizeinbyte, Flag, cfg("sizeinbyte", false))                                        \
    X(colorlists, Flag, cfg("colorlists", false))                                        \
    X(doautoupdate, Flag, cfg("doautoupdate", true))                                     \
    X(doautoreconnectall, Flag, cfg("doautoreconnectall", false))                        \
    X(autotray, Flag, cfg("autotray", false))                                            \
    X(closetotray, Flag, cfg("closetotray", true))                                       \
    X(enableconsole, Flag, cfg("consoleopen", false))                                    \
    X(showusers, Flag, cfg("useropen", true))                                            \
    X(userelav, Flag, cfg("userelav", true))                                             \
    X(privmsginfriends, Flag, cfg("privmsginfriends", true))                             \
    X(displaygrids, Flag, cfg("displaygrids", true))                                     \
    X(autoverifyallchunks, Flag, cfg("autoverifyallchunks", true))                       \
    X(displayflags, Flag, cfg("displayflags", true))                                     \
    X(autoclearservers, Flag, cfg("autoclearservers", false, true))                      \
    X(usechunkbars, Flag, cfg("usechunkbars", false))                                    \
    X(lowercpuondlqueue, Flag, cfg("lowercpuondlqueue", false))                          \
    X(shownetico, Flag, cfg("shownetico", true))                                         \
    X(usefadeeffect, Flag, cfg("usefadeeffect", true))                                   \
    X(onlygoodusersinlist, Flag, cfg("onlygoodusersinlist", true))                       \
    X(usemsgtimestamp, Flag, cfg("usemsgtimestamp", true))                               \
    X(sended2k, Flag, cfg("sended2k", true))                                             \
    /* A desktop notification when a download completes. */                            \
    X(notifydone, Flag, cfg("notifydone", true))                                         \
    /* The registries the country look-ups ask, as host or host:port. */                 \
    X(whoisripe, Text, cfg("whoisripe", QStringLiteral("whois.ripe.net")))               \
    X(whoisapnic, Text, cfg("whoisapnic", QStringLiteral("whois.apnic.net")))            \
    X(whoisarin, Text, cfg("whoisarin", QStringLiteral("whois.arin.net")))               \
    X(whoisarin2, Text, cfg("whoisarin2", QStringLiteral("whois.arin.net.")))            \
    /* The file-search site of "Lookup file at": its name and its address. */           \
    X(lookupname, Text, cfg("lookupname", QStringLiteral("Yahoo Search")))               \
    X(lookupaddress, Text, cfg("lookupaddress", QStringLiteral("https://search.yahoo.com"))) \
    /* Mirrors the core's auto_commit option. */                                         \
    X(autocommit, Flag, local(false))                                                    \
    X(graphupdateint, Integer, cfg("graphupdateint", 10))                                \
    X(mindlgraph, Integer, cfg("mindlgraph", 100))                                       \
    X(minulgraph, Integer, cfg("minulgraph", 25))                                        \
    X(stats_bg, Colour, cfg("stats_bg", bgr(5767220)))                                   \
    X(stats_text, Colour, cfg("stats_text", bgr(12295598)))                              \
    X(stats_dl, Colour, cfg("stats_dl", bgr(255)))                                       \
    X(stats_ul, Colour, cfg("stats_ul", bgr(65280)))                                     \
    X(mainheight, Integer, sizes("mainheight", 700))                                     \
    X(mainwidth, Integer, sizes("mainwidth", 1280))                                      \
    /* Where the window was last put (frame's top left); -1: centred on the screen. */   \
    X(mainleft, Integer, sizes("mainleft", -1))                                          \
    X(maintop, Integer, sizes("maintop", -1))                                            \
    X(lastdownloadedheight, Integer, sizes("lastdownloadedheight", 100))                 \
    X(lastconsolepanelheight, Integer, sizes("lastconsolepanelheight", 200))             \
    X(lastuserpanelwidth, Integer, sizes("lastuserpanelwidth", 300))                     \
    X(lastuploadpanelheight, Integer, sizes("lastuploadpanelheight", 200))               \
    X(lastfriendspanelwidth, Integer, sizes("lastfriendspanelwidth", 200))               \
    X(lastprivmsgpanelheight, Integer, sizes("lastprivmsgpanelheight", 170))             \
    X(alldlcounter, Counter, stats("alldlcounter"))                                      \
    X(allulcounter, Counter, stats("allulcounter"))                                      \
    X(olddlcounter, Counter, stats("olddlcounter"))                                      \
    X(oldulcounter, Counter, stats("oldulcounter"))                                      \
    /* Column layouts of the lists that keep theirs (see column_layout.h); empty: the */ \
    /* list's own widths, order and sort. */                                             \
    X(dllist_widths, Text, columns("dllist.widths"))                                     \
    X(dllist_order, Text, columns("dllist.order"))                                       \
    X(dllist_sort, Text, columns("dllist.sort"))                                         \
    X(serverlist_widths, Text, columns("serverlist.widths"))                             \
    X(serverlist_order, Text, columns("serverlist.order"))                               \
    X(serverlist_sort, Text, columns("serverlist.sort"))                                 \
    /* "Basic core" page: filled from the core's options, sent back with "Send */        \
    /* settings to core.", never stored in config.ini. */                                \
    X(curclientname, Text, local(QStringLiteral("??")))                                  \
    X(curip, Text, local(QStringLiteral("??")))                                          \
    X(maxcon, Integer, local(0))                                                         \
    X(maxupload, Integer, local(0))                                                      \
    /* The "Supported Networks:" boxes (network_boxes.h): ticks come from the core's */  \
    /* options, the enabled states from the networks it reports. Disabled until the */   \
    /* core reports the network, except the three that start enabled on the form. */     \
    X(edonkey, Flag, local(false, Disabled))                                             \
    X(eovernet, Flag, local(false))                                                      \
    X(overnet_keywords, Flag, local(false, Disabled))                                    \
    X(eopennap, Flag, local(false, Disabled))                                            \
    X(esoulseek, Flag, local(false, Disabled))                                           \
    X(egnutella, Flag, local(false, Disabled))                                           \
    X(edc, Flag, local(false, Disabled))                                                 \
    X(ebittorrent, Flag, local(false))                                                   \
    X(efasttrack, Flag, local(false))
