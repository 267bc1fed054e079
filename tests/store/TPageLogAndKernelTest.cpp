/*
 * Exercises the page log and the per-host kernel store against a fresh copy of the shipped
 * database in a temporary directory, opened in SetUp before each test. TPageLog keeps an ordered
 * list of page addresses that can be saved, replaced as a whole, counted, loaded and cleared.
 * TDomainKernel maps a host to a kernel number: it reads stored choices from the wb_domain_kernel
 * table and keeps a separately loaded forced list in memory. A second instance built on the same
 * TDb shows what was really written.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "common/TextUtils.h"
#include "store/TDb.h"
#include "store/TDomainKernel.h"
#include "store/TPageLog.h"
#include "support/TTempDir.h"

namespace {

class TStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.Open(dir.CopyShippedDatabase())); }
    TTempDir dir;
    TDb db;
};

std::vector<std::string> Urls(const std::vector<TPageInfo>& list) {
    std::vector<std::string> urls;
    for (const auto& p : list) urls.push_back(p.Url);
    return urls;
}

}  // namespace

TEST_F(TStoreTest, PageLogSavesAndLoadsInOrder) {
    TPageLog log(db);
    // Saving an empty list reports false and writes nothing, so the count stays 0.
    EXPECT_FALSE(log.SaveUrls({}));
    EXPECT_EQ(log.CountUrls(), 0);
    // The addresses carry single quotes, a CR LF pair and non-ASCII characters; loading must give
    // them back byte for byte and in saved order.
    const std::vector<std::string> urls = {"http://a/", "http://x/?q='it''s'", "http://c/\r\nnext",
                                           "http://中文/"};
    std::vector<TPageInfo> pages;
    for (const auto& u : urls) pages.push_back({u});
    ASSERT_TRUE(log.SaveUrls(pages));
    EXPECT_EQ(log.CountUrls(), 4);
    EXPECT_EQ(Urls(log.LoadUrls()), urls);
    log.ClearLog();
    EXPECT_EQ(log.CountUrls(), 0);
    EXPECT_TRUE(log.LoadUrls().empty());
}

TEST_F(TStoreTest, ReplacingTheLogKeepsTheOldSessionWhenTheSaveFails) {
    TPageLog log(db);
    ASSERT_TRUE(log.ReplaceUrls({{"http://old/"}}));
    ASSERT_TRUE(log.ReplaceUrls({{"http://new1/"}, {"http://new2/"}}));
    EXPECT_EQ(Urls(log.LoadUrls()), (std::vector<std::string>{"http://new1/", "http://new2/"}));
    // A write that cannot happen (the file is read-only now) leaves the last session in place.
    ASSERT_TRUE(
        db.Execute("CREATE TRIGGER no_more BEFORE INSERT ON wb_page_log BEGIN SELECT RAISE(ABORT, "
                   "'full'); END"));
    // The trigger above makes every insert into wb_page_log abort; stderr is captured and dropped
    // around the failing call so its output stays out of the test log.
    testing::internal::CaptureStderr();
    // ReplaceUrls returns false, and the next check shows the earlier two rows survive, so the
    // removal of the old list does not stick when the insert fails.
    EXPECT_FALSE(log.ReplaceUrls({{"http://lost/"}}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Urls(log.LoadUrls()), (std::vector<std::string>{"http://new1/", "http://new2/"}));
}

TEST_F(TStoreTest, DomainKernelRemembersPerHost) {
    TDomainKernel kernels(db);
    // The shipped database already answers 1 for this host and for the bare imchat: scheme, before
    // any SetKernel call.
    EXPECT_EQ(kernels.LookupKernel("http://im-contact.example.invalid/chat").kernel, 1);
    EXPECT_EQ(kernels.LookupKernel("imchat:").kernel, 1);
    // An empty domain in the result means no stored or forced choice matched.
    EXPECT_TRUE(kernels.LookupKernel("http://unknown.example/").domain.empty());

    // Blank input and about:blank in any letter case are refused; the count query at the end
    // confirms that neither reached the table.
    EXPECT_FALSE(kernels.SetKernel("  ", 1));
    EXPECT_FALSE(kernels.SetKernel("ABOUT:BLANK", 1));
    // Surrounding spaces, scheme, path and query are dropped: the lookups below find the row under
    // the bare host bank.example.
    EXPECT_TRUE(kernels.SetKernel("  https://bank.example/login?x=1 ", 1));
    // Same host over another scheme, so this overwrites the earlier 1 with 0 instead of adding a
    // row.
    EXPECT_TRUE(kernels.SetKernel("http://bank.example/other", 0));  // replaces
    EXPECT_TRUE(kernels.SetKernel("http://it's.example/", 1));
    // A 308-character host (300 h plus .example) is stored and read back whole; looking up the
    // same host minus its first letter finds nothing.
    const std::string longHost = std::string(300, 'h') + ".example";
    EXPECT_TRUE(kernels.SetKernel("http://" + longHost + "/", 1));

    // A second instance reads only what reached the database, so these checks prove the choices
    // were persisted.
    TDomainKernel reloaded(db);
    EXPECT_EQ(reloaded.LookupKernel("https://bank.example/").domain, "bank.example");
    EXPECT_EQ(reloaded.LookupKernel("https://bank.example/").kernel, 0);
    EXPECT_EQ(reloaded.LookupKernel("http://it's.example/x").kernel, 1);
    EXPECT_EQ(reloaded.LookupKernel("http://" + longHost + "/page").domain, longHost);
    EXPECT_TRUE(reloaded.LookupKernel("http://" + longHost.substr(1) + "/").domain.empty());
    auto blank = db.Query(
        "SELECT COUNT(*) AS n FROM wb_domain_kernel WHERE domain LIKE '%blank%' OR domain = ''");
    EXPECT_EQ(blank->AsInteger("n"), 0);
}

TEST_F(TStoreTest, ForcedDomainsLiveInMemoryOnlyUntilTheUserChooses) {
    TDomainKernel kernels(db);
    // Only the first two entries carry a string domain; both end up forced to 1, and the other
    // three entries are malformed input.
    kernels.LoadForcedDomains(nlohmann::json::parse(
        R"([{"domain":"forced.example"},{"domain":"http://full.example/path"},{"nodomain":1},42,{"domain":7}])"));
    EXPECT_EQ(kernels.LookupKernel("http://forced.example/a").kernel, 1);
    EXPECT_EQ(kernels.LookupKernel("http://full.example/").kernel, 1);
    // A forced entry given as a full address still matches by its host, yet the result reports the
    // entry's text unchanged as its domain.
    EXPECT_EQ(kernels.LookupKernel("http://full.example/").domain, "http://full.example/path");
    kernels.LoadForcedDomains(nlohmann::json::object());  // not an array: nothing
    // The table still holds just two rows after loading, so the forced domains did not reach it.
    EXPECT_EQ(db.Query("SELECT COUNT(*) AS n FROM wb_domain_kernel")->AsInteger("n"), 2);

    // Switching a forced site back to Chromium is stored, not silently lost.
    EXPECT_TRUE(kernels.SetKernel("http://forced.example/", 0));
    // A fresh instance, which has no forced list loaded, finds the stored row with 0.
    TDomainKernel reloaded(db);
    EXPECT_EQ(reloaded.LookupKernel("http://forced.example/").domain, "forced.example");
    EXPECT_EQ(reloaded.LookupKernel("http://forced.example/").kernel, 0);
}

TEST_F(TStoreTest, AChoiceKeepsItsDateAndCanBeForgotten) {
    // A profile from before the date was kept.
    ASSERT_TRUE(db.Execute("DROP TABLE wb_domain_kernel"));
    ASSERT_TRUE(db.Execute(
        "CREATE TABLE wb_domain_kernel (domain VARCHAR(255) NOT NULL PRIMARY KEY, kernel "
        "INTEGER NOT NULL)"));
    ASSERT_TRUE(db.Execute("INSERT INTO wb_domain_kernel VALUES ('old.example', 1)"));
    TDomainKernel kernels(db);
    EXPECT_EQ(kernels.LookupKernel("http://old.example/").kernel, 1);
    EXPECT_EQ(kernels.LookupKernel("http://old.example/").storedAt, 0);
    // storedAt is compared with the wall clock in seconds taken just before the write, so it must
    // be at least that value.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    ASSERT_TRUE(kernels.SetKernel("http://bank.example/", 1));
    EXPECT_GE(TDomainKernel(db).LookupKernel("http://bank.example/").storedAt, before);

    // Forgotten: back to the default; a forced site stays forced.
    kernels.LoadForcedDomains(nlohmann::json::parse(R"([{"domain":"forced.example"}])"));
    // Forgetting goes by host, so the path in the address does not matter; it also returns true
    // for a host that is only in the forced list.
    EXPECT_TRUE(kernels.ForgetKernel("http://bank.example/x"));
    EXPECT_TRUE(kernels.ForgetKernel("http://forced.example/"));
    EXPECT_TRUE(kernels.LookupKernel("http://bank.example/").domain.empty());
    // The forced entry still applies after forgetting, and the fresh instance below confirms the
    // bank row left the database.
    EXPECT_TRUE(kernels.LookupKernel("http://forced.example/").forced);
    EXPECT_TRUE(TDomainKernel(db).LookupKernel("http://bank.example/").domain.empty());
}
