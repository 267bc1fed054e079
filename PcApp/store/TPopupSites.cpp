/*
 * Loads the allowed pop-up sites into a set once, at construction, and answers every later
 * question from that set; Allow adds to the set first and then to wb_popup_site.
 */
#include "store/TPopupSites.h"

#include "store/TDb.h"

TPopupSites::TPopupSites(TDb& db) : db_(db) {
    // Profiles from before the pop-up bar get the table on first use.
    if (db_.IsOpen())
        db_.Execute(
            "CREATE TABLE IF NOT EXISTS wb_popup_site (domain varchar(255) NOT NULL PRIMARY KEY)");
    auto table = db_.Query("SELECT domain FROM wb_popup_site");
    for (; table && table->RowCount() > 0 && !table->Eof(); table->Next())
        sites_.insert(table->FieldAsString(0));
}

bool TPopupSites::Allow(const std::string& site) {
    if (site.empty()) return false;
    sites_.insert(site);
    // The domain is the primary key, so allowing a site twice is ignored by the store instead of
    // failing.
    return db_.Execute("INSERT OR IGNORE INTO wb_popup_site (domain) VALUES (?)", {site});
}
