// When a page shown in Chromium plainly needs the compatibility engine.
#include <gtest/gtest.h>

#include "shell/page/EngineHints.h"

// Each case gives only the markup. The look-alikes carry the same keywords in places that must not
// count: IE=edge, a Java classid, script text, a conditional comment and an attribute name. A
// failure names the case.
TEST(EngineHintsTest, RealWorldPagesAndTheirLookAlikes) {
    struct TCase {
        const char* what;
        const char* html;
        bool needs;
    };
    const TCase cases[] = {
        {"an ActiveX control",
         "<html><body><OBJECT ID=\"pwd\" CLASSID=\"CLSID:E9BEA7E1-3CE1-4F02-ACC4-2CF9DC8E2B5E\" "
         "width=150 height=22></OBJECT></body></html>",
         true},
        {"an ActiveX control, classid unquoted",
         "<object classid=clsid:8AD9C840-044E-11D1-B3E9-00805F499D93></object>", true},
        {"an old document mode",
         "<head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=EmulateIE7\"></head>", true},
        {"IE 8 mode", "<meta content='IE=8' http-equiv='X-UA-Compatible'>", true},
        {"the page asks for IE", "<body><p>为保证交易安全，请使用IE浏览器访问网上银行。</p></body>",
         true},
        {"the page asks for the IE engine", "<div>请使用IE内核打开本页面</div>", true},
        {"only IE", "<span>本系统仅支持IE8及以上版本</span>", true},
        // Look-alikes.
        {"the modern template", "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">", false},
        {"edge with chrome frame",
         "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">", false},
        {"a plug-in object without classid",
         "<object data=\"movie.swf\" type=\"application/x-shockwave-flash\"></object>", false},
        {"a Java classid", "<object classid=\"java:Applet.class\"></object>", false},
        {"an old-IE warning in a script",
         "<script>if (isOldIE) alert('请使用IE浏览器以外的浏览器');</script><p>欢迎</p>", false},
        {"a conditional comment", "<!--[if lt IE 9]><p>请使用IE内核</p><![endif]--><p>ok</p>",
         false},
        {"a word in an attribute name", "<div data-classid=\"clsid:1\"><object></object></div>",
         false},
        {"plain text about browsers", "<p>本站支持 Chrome、Firefox 和 Edge 浏览器。</p>", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EngineHints::NeedsCompatibility(c.html), c.needs) << c.what;
    // The second argument is a compatibility value given apart from the markup. IE=EmulateIE8
    // demands the compatibility engine even for a plain body. "IE=Edge", with its capital E, still
    // counts as modern, just as the lowercase "IE=edge" does in the table.
    EXPECT_TRUE(EngineHints::NeedsCompatibility("<p>hi</p>", "IE=EmulateIE8"));
    EXPECT_FALSE(EngineHints::NeedsCompatibility("<p>hi</p>", "IE=Edge"));
}
