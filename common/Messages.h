#pragma once

// Every message number the browser posts, in one place. The main window's numbers stay as
// the system has always used them (WM_USER + 1002 ...), so that senders and receivers written
// at different times agree.
enum TMessageId : int {
    WM_HISTORY_LOADED = 2025,  // history window: the query job is done
    WM_OPEN_IN_NEW_TAB = 2026,
    WM_REFRESH_FAV_BAR = 2027,
    WM_SHOW_FAV_MANAGER = 2028,
    WM_BOSS_KEY_CHANGED = 2029,
    WM_STARTUP_PHASE2 = 2030,
    WM_CLEAR_DONE = 2031,  // clearing window: the job is done
    WM_FIND_IN_PAGE = 2032,
    WM_DOWNLOAD_PROGRESS = 2033,
    WM_DOWNLOAD_FINISHED = 2034,
    WM_FAVICON_READY = 2035,
    WM_POPUP_CREATED = 2036,
    WM_SERVICE_CONFIG = 2037,
    WM_NEW_DOWNLOAD = 2038,
    WM_CLOSE_TAB = 2039,
    WM_IE_TAB_CREATED = 2040,
    WM_STOP_FIND = 2041,
    WM_AUTH_REQUEST = 2042,
    // A download worker gave up or ended without finishing (to the queue only).
    WM_DOWNLOAD_ENDED = 2101,
    // The start-up service talk is done: its results for the stores (to the main window).
    WM_SERVICE_RESULT = 2102,
    // A job a worker hands to the main thread and waits for (TCommonThread's synchronize).
    WM_SYNCHRONIZE = 2100,
};

// The installer's own window reuses low numbers; it never shares a receiver with the browser.
// WM_SETUP_READY: the payload is out (payload: the message for the user when it is not, else
// none); WM_SETUP_DONE: the install job ended (payload: the message for the user, "" on
// success); WM_SETUP_PROGRESS: how far it is (param: percent).
enum TSetupMessageId : int {
    WM_SETUP_READY = 2025,
    WM_SETUP_DONE = 2026,
    WM_SETUP_PROGRESS = 2103,
};
