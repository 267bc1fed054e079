#include "store/BookmarkHtml.h"

#include <gumbo.h>

#include <cctype>
#include <filesystem>

#include "common/TextUtils.h"

namespace {

std::string DeclaredCharset(const std::string& bytes) {
    const std::string head = LowerAscii(bytes.substr(0, 4096));
    const size_t at = head.find("charset=");
    if (at == std::string::npos) return {};
    size_t begin = at + 8;
    while (begin < head.size() && (head[begin] == '"' || head[begin] == '\'' || head[begin] == ' '))
        ++begin;
    size_t end = begin;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                                 head[end] == '-' || head[end] == '_'))
        ++end;
    return head.substr(begin, end - begin);
}

bool HasScheme(const std::string& href) {
    if (href.empty() || !std::isalpha(static_cast<unsigned char>(href[0]))) return false;
    for (char c : href) {
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

std::string Resolve(const std::string& rawHref, const std::string& filePath) {
    const std::string href = Trim(rawHref);
    if (HasScheme(href)) return href;
    if (StartsWith(href, "//")) return "file:" + href;
    if (StartsWith(href, "/")) return "file://" + href;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(filePath, ec);
    if (StartsWith(href, "#") || href.empty()) return "file://" + absolute.string() + href;
    return "file://" + absolute.parent_path().string() + "/" + href;
}

void CollectText(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        CollectText(static_cast<const GumboNode*>(children.data[i]), out);
}

void CollectAnchors(const GumboNode* node, const std::string& filePath,
                    std::vector<TBookmarkAnchor>& out) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_A) {
        const GumboAttribute* href = gumbo_get_attribute(&node->v.element.attributes, "href");
        if (href) {
            TBookmarkAnchor anchor;
            anchor.href = Resolve(href->value, filePath);
            if (const GumboAttribute* pos =
                    gumbo_get_attribute(&node->v.element.attributes, "fav_pos")) {
                anchor.favPos = pos->value;
            }
            CollectText(node, anchor.text);
            out.push_back(std::move(anchor));
        }
    }
    for (unsigned i = 0; i < children.length; ++i) {
        CollectAnchors(static_cast<const GumboNode*>(children.data[i]), filePath, out);
    }
}

}  // namespace

std::vector<TBookmarkAnchor> ParseBookmarkHtml(const std::string& bytes,
                                               const std::string& filePath) {
    const std::string text = CharsetToUtf8(bytes, DeclaredCharset(bytes));
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    std::vector<TBookmarkAnchor> anchors;
    CollectAnchors(output->document, filePath, anchors);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return anchors;
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}
