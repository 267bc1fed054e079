// What a saved page's file declares, and the commands only the compatibility engine has.
#include <QMessageBox>

#include "ScriptedShellFixture.h"
#include "shell/page/SavedHtml.h"
#include "shell/page/TPagePrinter.h"

// ForFile rewrites the charset value of a declaration inside the head to utf-8 and keeps its case,
// quotes and spacing. Without one, it inserts a meta tag right after the head's opening tag, even
// one with attributes, and never inside header. A meta tag in the body is left alone. Input with
// no head at all gets the tag at the very front: "plain" becomes the tag followed by "plain".
TEST(SavedHtmlTest, TheFileAlwaysDeclaresUtf8InItsHead) {
    struct TCase {
        const char* page;
        const char* saved;
    };
    const TCase cases[] = {
        {"<html><head><meta charset=\"GBK\"><title>t</title></head></html>",
         "<html><head><meta charset=\"utf-8\"><title>t</title></head></html>"},
        {"<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">"
         "</HEAD></HTML>",
         "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"
         "</HEAD></HTML>"},
        {"<html><head><meta charset = 'big5' ></head></html>",
         "<html><head><meta charset = 'utf-8' ></head></html>"},
        // Nothing declared: the declaration opens the head, not a <header>.
        {"<!DOCTYPE html><html><head lang=\"zh\"><title>t</title></head><body><header>h</header>",
         "<!DOCTYPE html><html><head lang=\"zh\"><meta charset=\"utf-8\"><title>t</title></head>"
         "<body><header>h</header>"},
        // The words in the body are text, not a declaration.
        {"<html><head></head><body><meta charset=\"gbk\"></body></html>",
         "<html><head><meta charset=\"utf-8\"></head><body><meta charset=\"gbk\"></body></html>"},
        {"plain", "<meta charset=\"utf-8\">plain"},
    };
    // Streams the input page into the failure message, so a failing case can be identified.
    for (const TCase& c : cases) EXPECT_EQ(SavedHtml::ForFile(c.page), c.saved) << c.page;
}

TEST_F(TFormMainTest, PreviewAndPageSetupAskForTheCompatibilityEngineOnAChromiumTab) {
    auto w = Start({"http://one.test/"});
    ASSERT_TRUE(Settled(*w));
    // Pointers to member functions, called in turn through ->* below, so both commands go through
    // the same check.
    for (auto command : {&TPagePrinter::PrintPreview, &TPagePrinter::PageSetup}) {
        QString message;
        WhenModal([&message](QWidget* modal) {
            // Assumes the modal is a QMessageBox; clicking 确定 closes it, so the command call
            // returns.
            message = static_cast<QMessageBox*>(modal)->text();
            ClickButton(modal, QStringLiteral("确定"));
        });
        (w->PagePrinter()->*command)();
        EXPECT_EQ(message, QStringLiteral("请切换到IE内核"));
    }
}
