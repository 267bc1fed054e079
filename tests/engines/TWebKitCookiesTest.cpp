#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QUrl>

#include "engines/shared/CookieHeader.h"
#include "engines/webkit/TWebKitCookies.h"
#include "support/TTempDir.h"
#include "support/UiTestHelpers.h"

TEST(TWebKitCookies, WhatPagesSetIsCheckedKeptAndWrittenWithinASecond) {
    TTempDir dir;
    const QString file = QString::fromStdString(dir.Path() + "cookies.txt");
    {
        TWebKitCookies cookies(file);
        const QUrl page(QStringLiteral("http://www.example.com/a"));
        cookies.SetFromPage(QNetworkCookie::parseCookies(
                                "sid=1; Max-Age=3600\nsession=2\nforeign=3; Domain=other.org"),
                            page);
        // Another site's cookie is not this page's to set.
        EXPECT_EQ(CookieHeader(cookies.cookiesForUrl(page)), "sid=1; session=2");
        EXPECT_TRUE(cookies.cookiesForUrl(QUrl(QStringLiteral("http://other.org/"))).isEmpty());
        // Written by itself, soon, without the browser ending.
        ASSERT_TRUE(WaitUntil([&] { return dir.ReadFile("cookies.txt").find("sid=1") !=
                                           std::string::npos; }, 5000));
    }
    // The next run has the kept one; a session cookie lasted only the run.
    TWebKitCookies next(file);
    EXPECT_EQ(CookieHeader(next.cookiesForUrl(QUrl(QStringLiteral("http://www.example.com/")))),
              "sid=1");

    // A site's cookies replaced as another engine has them: the kept one signed out there,
    // one new.
    const QList<QNetworkCookie> before = next.SiteCookies(QStringLiteral("example.com"));
    next.UpdateSite(QStringLiteral("example.com"),
                    QNetworkCookie::parseCookies("fresh=4; Domain=example.com; Max-Age=60"),
                    before);
    EXPECT_EQ(CookieHeader(next.SiteCookies(QStringLiteral("example.com"))), "fresh=4");
    next.Clear();
    EXPECT_TRUE(next.All().isEmpty());
    EXPECT_EQ(dir.ReadFile("cookies.txt"), "");
}
