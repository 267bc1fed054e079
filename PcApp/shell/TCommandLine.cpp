/*
 * Scans the arguments for the options that end the run, and builds the texts printed for them.
 */
#include "shell/TCommandLine.h"

TCommandLine::TAnswer TCommandLine::Read(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;  // what follows are addresses, whatever they look like
        // The first such option wins: for ["--version", "-h"] Read answers Version.
        if (arg == "--help" || arg == "-h") return TAnswer::Usage;
        if (arg == "--version") return TAnswer::Version;
    }
    return TAnswer::Browse;
}

std::string TCommandLine::UsageText() {
    return "用法：Skerrow1 [选项] [网址...]\n"
           "打开浏览器；每个网址在一个新标签中打开。浏览器已在运行时，网址在它的窗口中打开。\n"
           "\n"
           "选项：\n"
           "  --profile 目录        使用指定的用户数据目录\n"
           "  --new-window          在新窗口中打开网址\n"
           "  --restore-session     启动时恢复上次未关闭的页面\n"
           "  --remote-debugging    在 127.0.0.1 上开放远程调试端口\n"
           "  -h, --help            显示此帮助并退出\n"
           "  --version             显示版本并退出\n";
}

// kVersion follows the program's name, and a newline ends the line as command-line output does.
std::string TCommandLine::VersionText() {
    return std::string("Skerrow1 ") + kVersion + "\n";
}
