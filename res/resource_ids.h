// The numbers of the program's resources and of the windows built from them,
// shared by the resources, the pages and the shell.
#pragma once

#include "pm.h"

// Dialog templates.
inline constexpr ULONG kWaitDlg = 101;
inline constexpr ULONG kComponentPageDlg = 1001;
inline constexpr ULONG kAboutMakerDlg = 1018;
inline constexpr ULONG kAboutProgramDlg = 1020;

// Bitmaps and pointers. The executable carries the frame icon a second time,
// as pointer 1, which the program never loads.
inline constexpr ULONG kProgramEmblem = 1047;
inline constexpr ULONG kMakerEmblem = 1048;
inline constexpr ULONG kFrameIcon = 111;
inline constexpr ULONG kSpareIcon = 1;

// The notebook in the client window.
inline constexpr USHORT kNotebookId = 100;

// The wait dialog's items.
inline constexpr USHORT kWaitCommandText = 101;
inline constexpr USHORT kWaitPleaseText = 102;
inline constexpr USHORT kWaitEmblem = 103;

// The component page: the labels and the entry fields the page fills.
inline constexpr USHORT kFilenameLabel = 1003;
inline constexpr USHORT kComponentIdLabel = 1004;
inline constexpr USHORT kVersionLabel = 1005;
inline constexpr USHORT kTypeLabel = 1006;
inline constexpr USHORT kCurrentCsdLabel = 1007;
inline constexpr USHORT kPriorCsdLabel = 1008;
inline constexpr USHORT kFilenameField = 1002;
inline constexpr USHORT kTypeField = 1011;
inline constexpr USHORT kCurrentCsdField = 1012;
inline constexpr USHORT kPriorCsdField = 1013;
inline constexpr USHORT kComponentIdField = 1014;
inline constexpr USHORT kVersionField = 1015;

// The about pages' items; nothing addresses them by id.
inline constexpr USHORT kAboutTitle = 1003;
inline constexpr USHORT kAboutVersion = 1005;
inline constexpr USHORT kAboutRights1 = 1006;
inline constexpr USHORT kAboutRights2 = 1007;
inline constexpr USHORT kAboutMakerName = 1008;
inline constexpr USHORT kAboutEmblem = 1008;
inline constexpr USHORT kMakerHeadline1 = 65535;
inline constexpr USHORT kMakerHeadline2 = 1009;
inline constexpr USHORT kMakerAddress1 = 1010;
inline constexpr USHORT kMakerAddress2 = 1011;
inline constexpr USHORT kMakerPhone = 1012;
inline constexpr USHORT kMakerFax = 1013;
inline constexpr USHORT kMakerMail = 1014;
inline constexpr USHORT kMakerBbs = 1015;
inline constexpr USHORT kMakerOnline = 1016;
inline constexpr USHORT kMakerForum = 1017;
