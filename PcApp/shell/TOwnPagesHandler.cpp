/*
 * Answers requests for the own-pages scheme by reading one file from the folder given at
 * construction and replying with its bytes as HTML.
 */
#include "shell/TOwnPagesHandler.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "common/OwnPages.h"

TOwnPagesHandler::TOwnPagesHandler(QString folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), folder_(std::move(folder)) {}

void TOwnPagesHandler::RegisterScheme() {
    // Registering a second time is skipped; schemeByName gives an unnamed scheme when none is
    // known.
    if (QWebEngineUrlScheme::schemeByName(kOwnPagesScheme).name() == kOwnPagesScheme) return;
    QWebEngineUrlScheme scheme(kOwnPagesScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void TOwnPagesHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const std::string name = OwnPageName(job->requestUrl().toString().toStdString());
    QFile file(folder_ + QString::fromStdString(name));
    // An unmapped name and an unreadable file both fail as not found.
    if (name.empty() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Parented to the job, so it lives as long as the job.
    auto* body = new QBuffer(job);
    body->setData(file.readAll());
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html"), body);
}
