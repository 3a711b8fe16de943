// The windowing platform of Quindle: the Presentation Manager operations the
// program calls, with the platform's names, implemented on Qt 6.
//
// This is the only header the program includes for windowing. Nothing here
// exposes Qt. Handles are small integers into the layer's window table;
// coordinates are pixels from the lower-left corner of the parent.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------

using BOOL = uint32_t;
using BYTE = uint8_t;
using CHAR = char;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

using LHANDLE = ULONG;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HWND = LHANDLE;
using HPS = LHANDLE;
using HENUM = LHANDLE;
using HPOINTER = LHANDLE;
using HMODULE = LHANDLE;
inline constexpr LHANDLE NULLHANDLE = 0;

// Message parameters and results carry either a number or a pointer.
using MPARAM = void*;
using MRESULT = void*;

using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

struct POINTL {
    LONG x;
    LONG y;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
using PQMSG = QMSG*;

// Window position record, 36 bytes in the platform's field order.
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP*;
static_assert(sizeof(SWP) == 36);

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
    BYTE fbPassedISO;
    BYTE fbFailedISO;
};

// Font metrics, 228 bytes.
struct FONTMETRICS {
    CHAR szFamilyname[32];
    CHAR szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
};
using PFONTMETRICS = FONTMETRICS*;
static_assert(sizeof(FONTMETRICS) == 228);

// ---------------------------------------------------------------------------
// Parameter packing
// ---------------------------------------------------------------------------

inline MPARAM MPFROMLONG(ULONG l) {
    return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
    return MPFROMLONG(ULONG(lo) | ULONG(hi) << 16);
}
inline MPARAM MPFROMHWND(HWND h) {
    return MPFROMLONG(h);
}
inline MPARAM MPFROMP(const void* p) {
    return const_cast<void*>(p);
}
inline ULONG LONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
    return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline HWND HWNDFROMMP(MPARAM mp) {
    return LONGFROMMP(mp);
}
inline void* PVOIDFROMMP(MPARAM mp) {
    return mp;
}
inline MRESULT MRFROMLONG(ULONG l) {
    return MPFROMLONG(l);
}
inline MRESULT MRFROMSHORT(USHORT s) {
    return MPFROMLONG(s);
}
inline MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) {
    return MPFROM2SHORT(lo, hi);
}
inline ULONG LONGFROMMR(MRESULT mr) {
    return LONGFROMMP(mr);
}
inline USHORT SHORT1FROMMR(MRESULT mr) {
    return SHORT1FROMMP(mr);
}
inline USHORT SHORT2FROMMR(MRESULT mr) {
    return SHORT2FROMMP(mr);
}

// ---------------------------------------------------------------------------
// Special windows, window classes, errors
// ---------------------------------------------------------------------------

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Predefined classes are named "#" and their number; the number is the low
// half of the WC_ value.
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_MLE = "#10";
inline constexpr PCSZ WC_NOTEBOOK = "#40";

inline constexpr USHORT ERROR_NOT_ENOUGH_MEMORY = 8;

// Class styles.
inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;

// ---------------------------------------------------------------------------
// Window styles
// ---------------------------------------------------------------------------

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

// Frame styles.
inline constexpr ULONG FS_DLGBORDER = 0x00000080;

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_ICON = 0x00004000;

// Static control styles: the kind in the low bits, text drawing flags above.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_BITMAP = 0x0004;

inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_WORDBREAK = 0x4000;

// Entry field styles and messages.
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_READONLY = 0x0020;

// Multi-line entry field style.
inline constexpr ULONG MLS_WORDWRAP = 0x0001;

// Button styles.
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_DEFAULT = 0x0400;

// Notebook styles.
inline constexpr ULONG BKS_BACKPAGESBR = 0x00000001;
inline constexpr ULONG BKS_MAJORTABRIGHT = 0x00000010;
inline constexpr ULONG BKS_SPIRALBIND = 0x00000400;
inline constexpr ULONG BKS_STATUSTEXTCENTER = 0x00002000;

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

inline constexpr ULONG WM_CREATE = 0x0001;
inline constexpr ULONG WM_DESTROY = 0x0002;
inline constexpr ULONG WM_SHOW = 0x0005;
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_ERASEBACKGROUND = 0x004F;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_PRESPARAMCHANGED = 0x0036;
// Ours: WM_SETWINDOWPARAMS tells a window its text has changed (mp1 = the new
// text); controls show it and may cut it.
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000B;
// Asks a control what it is to the dialog manager and which of the keys
// the dialog manager acts on it uses itself (ours: DLGC_WANT...); the
// default procedure answers 0.
inline constexpr ULONG WM_QUERYDLGCODE = 0x003A;
inline constexpr ULONG DLGC_WANTENTER = 0x0001;
inline constexpr ULONG DLGC_WANTESCAPE = 0x0002;
inline constexpr ULONG DLGC_WANTARROWS = 0x0004; // all four arrow keys
inline constexpr ULONG DLGC_WANTTAB = 0x0008;    // Tab and Shift+Tab
inline constexpr ULONG DLGC_ENTRYFIELD = 0x0010;
inline constexpr ULONG DLGC_STATIC = 0x0020;
inline constexpr ULONG DLGC_PUSHBUTTON = 0x0040;
inline constexpr ULONG DLGC_DEFAULT = 0x0080; // the dialog's default push button
inline constexpr ULONG DLGC_MLE = 0x0100;
inline constexpr ULONG WM_USER = 0x1000;

// WM_CHAR: mp1 holds the KC_ flags in its low half, mp2 the character in its
// low half and the virtual key in its high half.
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;
inline constexpr USHORT VK_TAB = 0x0006;
inline constexpr USHORT VK_BACKTAB = 0x0007;
inline constexpr USHORT VK_NEWLINE = 0x0008;
inline constexpr USHORT VK_ESC = 0x000F;
inline constexpr USHORT VK_LEFT = 0x0015;
inline constexpr USHORT VK_UP = 0x0016;
inline constexpr USHORT VK_RIGHT = 0x0017;
inline constexpr USHORT VK_DOWN = 0x0018;
inline constexpr USHORT VK_ENTER = 0x001E;

// WM_COMMAND sources and system commands.
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_MINIMIZE = 0x8002;

// Dialog ids for the keys that end a dialog.
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;

// Entry field messages.
inline constexpr ULONG EM_QUERYSEL = 0x0141;
inline constexpr ULONG EM_SETSEL = 0x0142;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;
inline constexpr ULONG EM_COPY = 0x0145;
inline constexpr ULONG EM_QUERYREADONLY = 0x014E;
inline constexpr ULONG EM_QUERYTEXTLIMIT = 0x0150; // ours: the current limit

// Notebook messages.
inline constexpr ULONG BKM_DELETEPAGE = 0x0354;
inline constexpr ULONG BKM_INSERTPAGE = 0x0355;
inline constexpr ULONG BKM_TURNTOPAGE = 0x0357;
inline constexpr ULONG BKM_QUERYPAGECOUNT = 0x0358;
inline constexpr ULONG BKM_QUERYPAGEID = 0x0359;
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x035B;
inline constexpr ULONG BKM_QUERYTABTEXT = 0x035D;
inline constexpr ULONG BKM_SETDIMENSIONS = 0x035E;
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0360;
inline constexpr ULONG BKM_SETSTATUSLINETEXT = 0x0361;
inline constexpr ULONG BKM_SETTABTEXT = 0x0363;
inline constexpr ULONG BKM_SETNOTEBOOKCOLORS = 0x0364;
inline constexpr ULONG BKM_QUERYPAGESTYLE = 0x0365;
inline constexpr ULONG BKM_QUERYSTATUSLINETEXT = 0x0366;
// Ours: the size of the major tabs, width in the low half, height in the high.
inline constexpr ULONG BKM_QUERYDIMENSIONS = 0x0370;

// Notebook notifications, sent to the owner in WM_CONTROL: mp1 holds the
// notebook's id and the code, mp2 points at the notification's data.
inline constexpr USHORT BKN_PAGESELECTED = 130;
struct PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur; // the page that was on top
    ULONG ulPageIdNew; // the page now on top
};

// The buffer of BKM_QUERYTABTEXT and BKM_QUERYSTATUSLINETEXT: the text is
// copied, cut to textLen - 1 characters and NUL-terminated; the result is
// the length of the whole text.
struct BOOKTEXT {
    PSZ pString;
    ULONG textLen;
};

// Notebook attributes: page styles, insertion orders, query orders, colours.
inline constexpr USHORT BKA_MAJOR = 0x0040;
inline constexpr USHORT BKA_MINOR = 0x0080;
inline constexpr USHORT BKA_STATUSTEXTON = 0x0001;
inline constexpr USHORT BKA_FIRST = 0x0004;
inline constexpr USHORT BKA_LAST = 0x0008;
inline constexpr USHORT BKA_NEXT = 0x0010;
inline constexpr USHORT BKA_PREV = 0x0020;
inline constexpr USHORT BKA_TOP = 0x0002;
inline constexpr USHORT BKA_MAJORTAB = 0x0001;
// BKM_QUERYPAGECOUNT: count from the page in mp1 (0: the first) to the end,
// or up to the next page with a major or minor tab (BKA_MAJOR, BKA_MINOR),
// which is not counted.
inline constexpr USHORT BKA_END = 0x0200;
inline constexpr LONG BOOKERR_INVALID_PARAMETERS = -1;
inline constexpr ULONG BKA_BACKGROUNDPAGECOLORINDEX = 0x0001;
inline constexpr ULONG BKA_BACKGROUNDPAGECOLOR = 0x0002;
inline constexpr ULONG BKA_BACKGROUNDMAJORCOLORINDEX = 0x0003;
inline constexpr ULONG BKA_BACKGROUNDMAJORCOLOR = 0x0004;
inline constexpr ULONG BKA_FOREGROUNDMAJORCOLORINDEX = 0x0007;
inline constexpr ULONG BKA_FOREGROUNDMAJORCOLOR = 0x0008;

// ---------------------------------------------------------------------------
// Creation data
// ---------------------------------------------------------------------------

// Second parameter of WM_CREATE.
struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};

// ---------------------------------------------------------------------------
// Presentation parameters and colour indices
// ---------------------------------------------------------------------------

inline constexpr ULONG PP_FOREGROUNDCOLOR = 1;
inline constexpr ULONG PP_FOREGROUNDCOLORINDEX = 2;
inline constexpr ULONG PP_BACKGROUNDCOLOR = 3;
inline constexpr ULONG PP_BACKGROUNDCOLORINDEX = 4;
inline constexpr ULONG PP_FONTNAMESIZE = 15;

inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

// ---------------------------------------------------------------------------
// Positions, pointers, window words, relations
// ---------------------------------------------------------------------------

inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;

inline constexpr LONG SPTR_ARROW = 1;
inline constexpr LONG SPTR_WAIT = 3;

inline constexpr LONG QWL_STYLE = -2;
inline constexpr LONG QWS_ID = -1;

inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;
inline constexpr LONG QW_FRAMEHWND = 7;

inline constexpr USHORT FID_CLIENT = 0x8008;

// ---------------------------------------------------------------------------
// Resources of the executable: dialog templates, bitmaps, pointers
// ---------------------------------------------------------------------------

inline constexpr ULONG RT_POINTER = 1;
inline constexpr ULONG RT_BITMAP = 2;
inline constexpr ULONG RT_DIALOG = 5;

// A presentation parameter of a dialog item: a colour index is a LONG, a
// font is a NUL-terminated "size.Face" text.
struct DLGPRESPARAM {
    ULONG id;
    ULONG cb;
    const void* value;
};

// One item of a dialog template. Item 0 is the dialog's frame. Positions and
// sizes are dialog units from the lower-left corner of the parent. The text
// of an SS_BITMAP static names its bitmap resource as "#" and the id.
struct DLGITEM {
    PCSZ className;
    USHORT id;
    SHORT x, y, cx, cy;
    ULONG style;
    ULONG frameFlags; // frame creation flags, for WC_FRAME items
    PCSZ text;
    const DLGPRESPARAM* presParams;
    ULONG presParamCount;
};

struct DLGTEMPLATE {
    USHORT codepage;
    USHORT focusItem; // index of the item with initial focus, 0 for none
    const DLGITEM* items;
    ULONG itemCount;
};

// A resource: for RT_DIALOG the data is a DLGTEMPLATE; for RT_BITMAP and
// RT_POINTER the bytes of a bitmap file or pointer file.
struct RESOURCE {
    ULONG type;
    ULONG id;
    const void* data;
    ULONG size;
};

// Adds resources to the executable's table (NULLHANDLE module). The program's
// resources register themselves before main; tests add their own.
void PmAddResources(const RESOURCE* table, ULONG count);

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

// Set-up, queue and loop.
HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinRegisterClass(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords);
BOOL WinGetMsg(HAB hab, PQMSG msg, HWND filter, ULONG first, ULONG last);
MRESULT WinDispatchMsg(HAB hab, PQMSG msg);
// Looks at the queue without waiting; PM_REMOVE takes the message out.
BOOL WinPeekMsg(HAB hab, PQMSG msg, HWND filter, ULONG first, ULONG last, ULONG options);
inline constexpr ULONG PM_REMOVE = 0x0001;
inline constexpr ULONG PM_NOREMOVE = 0x0000;
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Windows. The presentation parameters, when given, are a ULONG byte count
// of the records that follow, each a ULONG id, a ULONG byte count and the
// bytes; a record that runs past the count is dropped.
HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                     PVOID presParams);
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE resources, ULONG id, HWND* client);
BOOL WinDestroyWindow(HWND hwnd);
// Gives the window a new window procedure and returns the one it had, which
// the new one may hand messages on to; NULL, with nothing changed, for an
// unknown window or no procedure.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP swp);
BOOL WinSetMultWindowPos(HAB hab, PSWP swps, ULONG count);
HWND WinQueryWindow(HWND hwnd, LONG relation);
HWND WinWindowFromID(HWND parent, ULONG id);
BOOL WinSetWindowText(HWND hwnd, PCSZ text);
LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer);
LONG WinQueryWindowTextLength(HWND hwnd);
LONG WinQueryClassName(HWND hwnd, LONG bufferSize, PSZ buffer);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);

// Enumeration of a window's direct children, top of the z-order first.
HENUM WinBeginEnumWindows(HWND parent);
HWND WinGetNextWindow(HENUM henum);
BOOL WinEndEnumWindows(HENUM henum);

// Presentation parameters. A window without a value of its own inherits
// its parent's.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cb, PVOID value);
// Looks the value up on the window and then up its parent chain; gives the
// byte count copied, 0 when no window in the chain has it.
ULONG WinQueryPresParam(HWND hwnd, ULONG id, ULONG id2, ULONG* foundId, ULONG cb, PVOID value,
                        ULONG options);
inline constexpr ULONG QPF_NOINHERIT = 0x0001;

// Dialogs.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE resources, ULONG dlgId,
                PVOID createParams);
BOOL WinSetDlgItemText(HWND dlg, ULONG id, PCSZ text);
ULONG WinQueryDlgItemText(HWND dlg, ULONG id, LONG bufferSize, PSZ buffer);
MRESULT WinSendDlgItemMsg(HWND dlg, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

// Pointers.
HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL copy);
BOOL WinSetPointer(HWND desktop, HPOINTER pointer);
HPOINTER WinQueryPointer(HWND desktop);

// Presentation spaces and fonts.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL GpiQueryFontMetrics(HPS hps, LONG cb, PFONTMETRICS metrics);

// ---------------------------------------------------------------------------
// Ours: what tests and tools need beyond the platform's own calls
// ---------------------------------------------------------------------------

// Saves the window as it is drawn now (children included) as a PNG file.
BOOL PmCaptureWindow(HWND hwnd, PCSZ pngPath);
// Loads the fonts that the dialog templates name ahead of the first window
// drawn with them: work for a program that waits on something else.
void PmPrepareFonts();
// Lets the toolkit paint and flush what is pending, without dispatching any
// of the program's messages.
void PmFlush();
