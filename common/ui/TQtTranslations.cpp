#include "common/ui/TQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <vector>

namespace {

struct TText {
    const char* source;
    const char* chinese;
};

// The compatibility engine asks for its form texts under one context and its load errors under
// another; the rest of its texts (page menus, error pages) are the browser's own.
struct TContext {
    const char* name;
    std::vector<TText> texts;
};
const TContext kEngineTexts[] = {
    {"QWebPage",
     {
         {"Choose File", "选择文件"},
         {"Choose Files", "选择文件"},
         {"No file selected", "未选择任何文件"},
         {"No files selected", "未选择任何文件"},
         {"%n file(s)", "%n 个文件"},
         {"Submit", "提交"},
         {"Reset", "重置"},
         {"Search", "搜索"},
         {"This is a searchable index. Enter search keywords: ",
          "这是可搜索的索引。请输入搜索关键字："},
         {"Missing Plug-in", "缺少插件"},
     }},
    {"QWebFrame",
     {
         {"Request blocked", "请求被阻止"},
         {"Request cancelled", "请求已取消"},
         {"File does not exist", "文件不存在"},
         {"Cannot show URL", "无法显示此网址"},
         {"Cannot show mimetype", "无法显示这种类型的内容"},
     }},
};

}  // namespace

bool TQtTranslations::InstallInto(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    auto* qt = new QTranslator(&app);
    const bool loaded =
        qt->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    if (loaded) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    auto* own = new TQtTranslations;
    own->setParent(&app);
    QCoreApplication::installTranslator(own);
    return loaded;
}

QString TQtTranslations::translate(const char* context, const char* sourceText,
                                   const char* /*disambiguation*/, int /*n*/) const {
    if (!context || !sourceText) return {};
    for (const TContext& table : kEngineTexts) {
        if (std::strcmp(table.name, context) != 0) continue;
        // Qt puts the count in for "%n" after the lookup.
        for (const TText& text : table.texts)
            if (std::strcmp(text.source, sourceText) == 0) return QString::fromUtf8(text.chinese);
    }
    return {};
}
