#pragma once

// Every resource number of the program: dialog templates, controls,
// commands, menus, strings, pictures and cursors. Control ids are grouped by
// dialog because one number names different controls in different dialogs
// (1007 is "调整大小" in the main dialog, "完成后关闭" in the progress dialog
// and the remember box of the file-exists dialog).
namespace res {

// Ids every dialog knows.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;  // a control nobody addresses

// Dialog templates.
namespace dialog {
inline constexpr int kAbout = 100;
inline constexpr int kMain = 102;
inline constexpr int kProgress = 139;
inline constexpr int kViewer = 148;
inline constexpr int kSlideShowDelay = 152;
inline constexpr int kFileExists = 167;
inline constexpr int kBackgroundColour = 12015;
}  // namespace dialog

// Menus.
namespace menu {
inline constexpr int kThumbnails = 140;    // popup "DIR": the thumbnail view's context menu
inline constexpr int kSelectedList = 141;  // popup "Sel": the selected images list's context menu
inline constexpr int kViewer = 151;        // three popups "PREVIEW", one per viewer mode
}  // namespace menu

// Strings.
namespace str {
inline constexpr int kAboutMenuItem = 101;  // "关于 Quorvane(&A)..."
inline constexpr int kVersion = 61205;      // the program version (version.h)
inline constexpr int kProductName = 61206;  // "Quorvane"
}  // namespace str

// Icon, bitmaps and the GIF picture.
namespace picture {
inline constexpr int kAppIcon = 128;
inline constexpr int kLoadingPlaceholder = 134;  // 98 x 74, "正在载入"
inline constexpr int kRotate90 = 135;            // 16 x 15, beside the "90" radio
inline constexpr int kRotate180 = 136;           // 22 x 19, beside the "180" radio
inline constexpr int kRotateMinus90 = 137;       // 16 x 15, beside the "-90" radio
inline constexpr int kErrorGif = 153;            // resource type "GIF": 142 x 21
}  // namespace picture

// Cursors: ours, and the two system cursors the program names.
namespace cursor {
inline constexpr int kDragCopy = 142;     // an arrow with a "+" and a dotted frame
inline constexpr int kHand = 143;         // a pointing hand (links)
inline constexpr int kOpenHand = 149;     // over a pannable image
inline constexpr int kClosedHand = 150;   // while panning
inline constexpr int kSplitVer = 154;     // vertical bar, arrows left and right
inline constexpr int kSplitHor = 155;     // horizontal bar, arrows up and down
inline constexpr int kArrow = 32512;      // the system's standard arrow
inline constexpr int kForbidden = 32648;  // the system's "no drop"
}  // namespace cursor

// The main dialog (template 102); commands 1000 to 1004 also come from the
// context menus and the viewer.
namespace main_dlg {
inline constexpr int kFolderLabel = kIdStatic;  // "选择目录:"
inline constexpr int kFolderTree = 1033;
inline constexpr int kThumbnailLabel = 1027;
inline constexpr int kLoadingLabel = 1059;     // hidden
inline constexpr int kLoadingProgress = 1030;  // hidden
inline constexpr int kThumbnails = 1014;
inline constexpr int kSelectedCount = 1031;
inline constexpr int kAdd = 1000;
inline constexpr int kAddAll = 1001;
inline constexpr int kRemove = 1002;
inline constexpr int kRemoveAll = 1003;
inline constexpr int kViewImages = 1004;
inline constexpr int kSelectedList = 1013;
inline constexpr int kOutputGroup = 1062;
inline constexpr int kFormatLabel = 1057;
inline constexpr int kFormat = 1019;
inline constexpr int kQualityLabel = 1076;
inline constexpr int kQuality = 1070;
inline constexpr int kQualitySpin = 1075;
inline constexpr int kDestinationLabel = 1058;
inline constexpr int kDestination = 1023;
inline constexpr int kBrowseDestination = 1025;
inline constexpr int kRenameGroup = 1064;
inline constexpr int kRename = 1071;
inline constexpr int kPrefixLabel = 1065;
inline constexpr int kPrefix = 1068;
inline constexpr int kSuffixLabel = 1067;
inline constexpr int kSuffix = 1074;
inline constexpr int kStartNumberLabel = 1066;
inline constexpr int kStartNumber = 1069;
inline constexpr int kResizeGroup = 1054;
inline constexpr int kResize = 1007;
inline constexpr int kResizeTypeLabel = 1061;
inline constexpr int kResizeType = 1072;
inline constexpr int kWidthLabel = 1034;
inline constexpr int kWidth = 1005;
inline constexpr int kHeightLabel = 1035;
inline constexpr int kHeight = 1006;
inline constexpr int kDontEnlarge = 1078;
inline constexpr int kSharpen = 1073;
inline constexpr int kRotateGroup = 1055;
inline constexpr int kRotate = 1010;
inline constexpr int kRotateMinus90 = 1009;  // first of the radio group
inline constexpr int kRotateMinus90Bitmap = 1039;
inline constexpr int kRotate90 = 1011;
inline constexpr int kRotate90Bitmap = 1040;
inline constexpr int kRotate180 = 1012;
inline constexpr int kRotate180Bitmap = 1041;
inline constexpr int kStampGroup = 1056;
inline constexpr int kStamp = 1017;
inline constexpr int kStampTextLabel = 1038;
inline constexpr int kStampText = 1020;
inline constexpr int kFont = 1021;
inline constexpr int kPreview = 1045;
inline constexpr int kStart = kIdOk;
inline constexpr int kViewResults = 1048;
inline constexpr int kAbout = 1077;
inline constexpr int kQuit = kIdCancel;
inline constexpr int kSysMenuAbout = 16;  // system menu item of the About box
}  // namespace main_dlg

// The About box (template 100).
namespace about_dlg {
inline constexpr int kVersionLabel = 1077;
inline constexpr int kHomePageLink = 1042;
}  // namespace about_dlg

// The progress dialog (template 139).
namespace progress_dlg {
inline constexpr int kViewResults = 1038;
inline constexpr int kStop = 1037;
inline constexpr int kDetails = 1036;
inline constexpr int kStatus = 1060;
inline constexpr int kProgressBar = 1030;
inline constexpr int kAutoClose = 1007;
inline constexpr int kLog = 1043;
}  // namespace progress_dlg

// The file-exists dialog (template 167).
namespace file_exists_dlg {
inline constexpr int kIcon = 1065;
inline constexpr int kMessage = 1064;
inline constexpr int kRemember = 1007;
inline constexpr int kAutoRename = 1068;
inline constexpr int kOverwrite = 1067;
}  // namespace file_exists_dlg

// The viewer (template 148) and its context menu commands (menu 151).
namespace viewer_dlg {
inline constexpr int kAnimation = 1046;
inline constexpr int kNext = 16;
inline constexpr int kPrevious = 32772;
inline constexpr int kExit = 32773;
inline constexpr int kActualSize = 32774;
inline constexpr int kFitToScreen = 32775;
inline constexpr int kAddToList = 32776;
inline constexpr int kSlideShow = 32779;
inline constexpr int kSlideShowDelay = 32780;
inline constexpr int kCopyTo = 32781;
inline constexpr int kMoveTo = 32782;
inline constexpr int kDelete = 32783;
inline constexpr int kZoomIn = 32784;
inline constexpr int kZoomOut = 32785;
inline constexpr int kRemoveFromList = 32786;
inline constexpr int kBackgroundColour = 32787;
}  // namespace viewer_dlg

// The slideshow delay dialog (template 152).
namespace delay_dlg {
inline constexpr int kDelay = 1005;
inline constexpr int kDelaySpin = 1050;
}  // namespace delay_dlg

// The background colour dialog (template 12015).
namespace background_dlg {
inline constexpr int kColourPicker = 12000;
}  // namespace background_dlg

}  // namespace res
