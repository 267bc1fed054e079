// Saving and printing pages with the real engines: the saved HTML reads the same when opened
// again whatever the page's character set, the save dialog is in Chinese, the compatibility
// engine's picture is as tall as the document, and a print to a PDF file holds the page's text.
#include <QAbstractButton>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTextCodec>
#include <QUrl>
#include <filesystem>

#include "E2eFixture.h"
#include "shell/chrome/TBrowserMenu.h"
#include "shell/page/TPagePrinter.h"
#include "shell/page/TPageSaver.h"

namespace {

// Used both as the title and as the body text. The /gbk route encodes it to GBK, so the saved and
// reopened copy shows this exact title only if the bytes were decoded and saved again correctly.
const char kGbkTitle[] = "国标编码的页面";
// Served without any meta tag in the page. Its charset appears only in the Content-Type header,
// which a file on disk no longer has.
const char kHeaderTitle[] = "只在响应头里声明的页面";

// Each test runs once for each engine: GetParam() is 0 or 1 and is passed to OpenInNewTab as the
// engine. With 1 the menu shows the plain print-preview caption, so 1 is the compatibility engine.
class SavePrintE2eTest : public ShellE2eTest, public ::testing::WithParamInterface<int> {
protected:
    void AddRoutes(httplib::Server& r) override {
        r.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
            const std::string page = std::string(
                                         "<html><head><meta http-equiv=\"Content-Type\" "
                                         "content=\"text/html; charset=gb2312\"><title>") +
                                     kGbkTitle + "</title></head><body><p>" + kGbkTitle +
                                     "</p></body></html>";
            // The page is built as UTF-8 text and then re-encoded, so the bytes on the wire are
            // GBK while the meta tag names gb2312. The engine has to decode by the declaration,
            // not as UTF-8.
            const QByteArray bytes =
                QTextCodec::codecForName("GBK")->fromUnicode(QString::fromStdString(page));
            // No charset in the Content-Type header, so the page's own meta tag is the only
            // declaration.
            res.set_content(bytes.toStdString(), "text/html");
        });
        // UTF-8 declared only by the server, which a saved file no longer has.
        r.Get("/header-utf8", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("<html><head><title>") + kHeaderTitle +
                                "</title></head><body>" + kHeaderTitle + "</body></html>",
                            "text/html; charset=utf-8");
        });
        r.Get("/long", [](const httplib::Request&, httplib::Response& res) {
            // The 4000px block pushes "bottom" below any window, so a picture taller than 4000
            // pixels can only come from capturing the whole document, not just the visible part.
            res.set_content(Page("Long page", "<div style=\"height:4000px\">top</div>bottom"),
                            "text/html; charset=utf-8");
        });
        r.Get("/print", [](const httplib::Request&, httplib::Response& res) {
            // An unusual phrase with a number, so the search in the pdftotext output cannot match
            // any other text by chance.
            res.set_content(Page("Print me", "<p>Quick brown fox 4711 jumps</p>"),
                            "text/html; charset=utf-8");
        });
    }
    // The saver's dialog answered with a file in the test's folder.
    void SaveTo(TFormMain& w, const std::string& name) {
        w.PageSaver()->AskPath = [this, name](const QString&, const QString&, const QString&) {
            // Replaces the saver's path dialog and ignores its three arguments, so every later
            // save on this window writes to the named file in the profile folder. The name is
            // captured by value, so the callback does not depend on the caller's string.
            return QString::fromStdString(profileDir.Path() + name);
        };
    }
    // Checks only that the file exists, polling for up to 15 seconds; it does not check that the
    // file has been fully written.
    bool FileReady(const std::string& name) {
        return WaitUntil([&] { return std::filesystem::exists(profileDir.Path() + name); }, 15000);
    }
};

}  // namespace

TEST_P(SavePrintE2eTest, SavedPagesShowTheSameTitleWhenOpenedAgain) {
    auto w = Start();
    struct TCase {
        const char* path;
        const char* title;
    };
    for (const TCase& c : {TCase{"/gbk", kGbkTitle}, TCase{"/header-utf8", kHeaderTitle}}) {
        // The pointer c.path + 1 skips the leading slash. "/gbk" gives "savedgbk.html" and
        // "/header-utf8" gives "savedheader-utf8.html", so the two cases never overwrite each
        // other.
        const std::string name = std::string("saved") + (c.path + 1) + ".html";
        w->OpenInNewTab(base + c.path, GetParam());
        ASSERT_TRUE(TitleIs(*w, QString::fromUtf8(c.title))) << c.path;
        // Must come before SaveHtml; otherwise the saver would ask for a path through its real
        // dialog.
        SaveTo(*w, name);
        w->PageSaver()->SaveHtml();
        ASSERT_TRUE(FileReady(name)) << c.path;
        // Opened again in the same engine, from the file alone.
        w->OpenInNewTab(QUrl::fromLocalFile(QString::fromStdString(profileDir.Path() + name))
                            .toString()
                            .toStdString(),
                        GetParam());
        // EXPECT rather than ASSERT, so a failure in the first case still lets the second case
        // run.
        EXPECT_TRUE(TitleIs(*w, QString::fromUtf8(c.title))) << c.path;
    }
}

TEST_P(SavePrintE2eTest, TheSaveDialogSpeaksChinese) {
    auto w = Start();
    w->OpenInNewTab(base + "/print", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Print me")));
    QStringList captions;
    WhenModal([&captions](QWidget* dialog) {
        // Waits until the dialog is visible, so its buttons are laid out and their visibility can
        // be read.
        WaitUntil([dialog] { return dialog->isVisible(); });
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty()) captions << button->text();
        SaveShot(dialog->grab().toImage(), QStringLiteral("save-dialog.png"));
        dialog->close();
    });
    // No AskPath is set in this test, so SaveHtml shows its dialog. The modal handler collects its
    // button captions and closes it.
    w->PageSaver()->SaveHtml();
    ASSERT_TRUE(WaitUntil([&captions] { return !captions.isEmpty(); })) << "no dialog";
    // The caption is compared raw, so the "(&S)" accelerator marker is part of the expected text.
    EXPECT_TRUE(captions.contains(QStringLiteral("保存(&S)"))) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("取消"))) << captions.join('|').toStdString();
}

TEST_P(SavePrintE2eTest, ThePictureOfAPageIsAsTallAsTheDocument) {
    auto w = Start();
    w->OpenInNewTab(base + "/long", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Long page")));
    SaveTo(*w, "long.jpg");
    w->PageSaver()->SaveImage();
    ASSERT_TRUE(FileReady("long.jpg"));
    const QImage image(QString::fromStdString(profileDir.Path() + "long.jpg"));
    ASSERT_FALSE(image.isNull());
    // The block alone is 4000 pixels tall, and the body margins and the "bottom" line add to that,
    // so a full-document picture is strictly taller.
    EXPECT_GT(image.height(), 4000);
}

TEST_P(SavePrintE2eTest, PrintingToAPdfFileKeepsThePageText) {
    auto w = Start();
    w->OpenInNewTab(base + "/print", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("Print me")));
    const QString pdf = QString::fromStdString(profileDir.Path() + "page.pdf");
    // Returning true lets the print go ahead. The printer is switched to PDF output into the
    // profile folder, so no real printer is needed.
    w->PagePrinter()->AskPrinter = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    w->PagePrinter()->Print();
    // Printing finishes asynchronously; the PDF is read only after Printing() turns false, with up
    // to 20 seconds allowed.
    ASSERT_TRUE(WaitUntil([&] { return !w->PagePrinter()->Printing(); }, 20000));
    QProcess text;
    // The "-" argument makes pdftotext write the text to standard output. If the program cannot
    // start, waitForFinished returns false and the assert below fails.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Quick brown fox 4711 jumps"));
}

TEST_P(SavePrintE2eTest, TheMenuSaysWhichCommandsNeedTheCompatibilityEngine) {
    auto w = Start();
    w->OpenInNewTab(base + "/a", GetParam());
    ASSERT_TRUE(TitleIs(*w, QStringLiteral("页面甲")));
    // Found by its object name in the browser menu, not by its caption, because the caption is
    // what differs between engines.
    auto* preview =
        w->BrowserMenu()->Menu()->findChild<QAction*>(QStringLiteral("NPopPrintPreview"));
    ASSERT_NE(preview, nullptr);
    // Only the Chromium tab, engine 0, gets the hint asking the user to switch to the
    // compatibility engine.
    EXPECT_EQ(preview->text(), GetParam() == 1 ? QStringLiteral("打印预览")
                                               : QStringLiteral("打印预览（请切换到IE内核）"));
}

// Instantiates every test with engine 0 and engine 1; EngineName gives each instance a readable
// name.
INSTANTIATE_TEST_SUITE_P(BothEngines, SavePrintE2eTest, ::testing::Values(0, 1), EngineName);
