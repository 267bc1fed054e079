/*
 * Turns PDF bytes into one PNG per page by running pdftoppm on a temporary copy, then hands the
 * pictures to a callback. Bad input calls the callback at once with nothing; otherwise it is
 * called from the process's finished or failed-to-start signal.
 */
#include "engines/shared/PdfPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace PdfPages {

void Render(const QByteArray& pdf, std::function<void(const std::vector<QByteArray>& pngs)> done) {
    // Shared with the finished handler, so the folder and its files outlive this call until the
    // pictures are read.
    auto folder = std::make_shared<QTemporaryDir>();
    QFile file(folder->filePath(QStringLiteral("page.pdf")));
    if (pdf.isEmpty() || !folder->isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(pdf) != pdf.size())
        return done({});
    // Closed so that every byte is on disk before pdftoppm opens the file.
    file.close();
    auto* render = new QProcess;
    QObject::connect(
        render, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), render,
        [render, folder, done](int code, QProcess::ExitStatus status) {
            render->deleteLater();
            std::vector<QByteArray> pages;
            QStringList names =
                QDir(folder->path()).entryList({QStringLiteral("p-*.png")}, QDir::Files);
            // "p-1.png" … "p-10.png": in page order, not in the order of names.
            std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
                return a.size() != b.size() ? a.size() < b.size() : a < b;
            });
            // A failed or crashed run yields no pages, even if some pictures were written.
            if (code == 0 && status == QProcess::NormalExit) {
                for (const QString& name : names) {
                    QFile picture(folder->filePath(name));
                    if (picture.open(QIODevice::ReadOnly)) pages.push_back(picture.readAll());
                }
            }
            done(pages);
        });
    QObject::connect(render, &QProcess::errorOccurred, render,
                     [render, done](QProcess::ProcessError error) {
                         // Other errors, such as a crash, still end in finished, which calls done;
                         // only a process that never started needs this path.
                         if (error != QProcess::FailedToStart) return;
                         render->deleteLater();
                         done({});
                     });
    render->start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-l"),
                   QString::number(kMaxPages), QStringLiteral("-png"), file.fileName(),
                   folder->filePath(QStringLiteral("p"))});
}

}  // namespace PdfPages
