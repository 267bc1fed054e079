#pragma once

// Scripts the browser puts into every document of a Chromium page.
namespace ChromiumScripts {

// The browser's own world of a page (its scripts cannot reach it) and the function through
// which that world reports to the browser.
constexpr char kWorld[] = "skr";
constexpr char kBinding[] = "skrReport";

// In the page's own world, before its scripts: a window a script opens is opened as a new
// tab, never as a window of its own on the screen (its size and placement are dropped), so
// that it goes where the browser's pages go.
constexpr char kWindowFeatures[] =
    "(function(){var o=window.open;if(typeof o!=='function')return;"
    "window.open=function(u,n){return arguments.length>1?o.call(this,u,n):o.call(this,u);};})();";

// In the browser's world: what lies under a right click (the browser's own page menu shows
// instead of Chromium's, unless the page shows its own), and the link under the mouse.
constexpr char kInput[] =
    "(function(){var r=function(o){try{skrReport(JSON.stringify(o));}catch(e){}};"
    "addEventListener('contextmenu',function(e){if(e.defaultPrevented)return;e.preventDefault();"
    "var t=e.target,a=t&&t.closest?t.closest('a[href]'):null,i=t&&t.tagName==='IMG'?t:null;"
    "var ed=!!(t&&(t.isContentEditable||/^(INPUT|TEXTAREA)$/.test(t.tagName)));"
    "r({t:'menu',ts:e.timeStamp,x:e.clientX,y:e.clientY,link:a?a.href:'',image:i?i.src:'',"
    "selected:String(getSelection()),editable:ed});},false);"
    "var last='';addEventListener('mouseover',function(e){var a=e.target&&e.target.closest?"
    "e.target.closest('a[href]'):null;var h=a?a.href:'';if(h!==last){last=h;"
    "r({t:'hover',url:h});}},true);})();";

}  // namespace ChromiumScripts
