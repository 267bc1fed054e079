#pragma once

// Message-box flags and results with their long-standing numeric values, which callers store
// and compare.
enum TMessageBoxFlag : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,  // Enter answers with the second button
};
enum TMessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// OK alone gets the information icon, the other plain button sets the question icon; any
// other value (36 = Yes/No with the question icon) passes unchanged.
inline int EffectiveMessageBoxFlags(int flags) {
    if (flags == MB_OK) return MB_OK | MB_ICONINFORMATION;
    if (flags >= MB_OKCANCEL && flags <= MB_RETRYCANCEL) return flags | MB_ICONQUESTION;
    return flags;
}
