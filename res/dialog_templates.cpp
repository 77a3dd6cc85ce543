/*
 * Holds the dialogs as constant tables: one array of controls per dialog, and kTemplates, which
 * joins each array to its caption, client size, frame and font. FindDialogTemplate hands out
 * pointers into kTemplates, and the builder walks the control spans from there. Everything has
 * static storage, so pointers and spans stay valid for the whole run and nobody frees them. The
 * order of rows carries meaning: it sets the tab order, ties an up-down to the edit before it and
 * a radio button to the group begun above it.
 */
#include "dialog_templates.h"

#include <array>

#include "resource_ids.h"
#include "string_table.h"

namespace res {

namespace {

using K = ControlKind;
// Shared by all the templates. The base units are derived from this font, so another size here
// rescales each dialog and everything in it, not just the letters.
constexpr char kFont[] = "宋体";
constexpr int kFontPoints = 9;

// A row reads id, kind, text, x, y, width, height, then style and picture, which may be left off.
// Picture comes last, so a row that has one must spell out kNoStyle.
constexpr auto kAboutControls = std::to_array<ControlTemplate>({
    {kIdStatic, K::Icon, "", 11, 9, 20, 20, kNoStyle, picture::kAppIcon},
    {about_dlg::kVersionLabel, K::Label, "", 40, 10, 131, 8},
    {kIdOk, K::DefPushButton, "确定", 208, 8, 50, 14},
    {kIdStatic, K::Label, "主页: ", 40, 38, 22, 8},
    {about_dlg::kHomePageLink, K::Label, kHomePageText, 65, 38, 119, 8},
});

// The rename, resize, rotate and stamp groups have empty titles; a check box on the group's top
// edge stands in for the title, such as the one at 177, 245 on the group at 171, 245. It comes
// after its group so that it is stacked above it. The quality up-down must stay right behind the
// quality edit, or it loses its buddy. Only the -90 radio button has kGroupStart, so -90, 90 and
// 180 form one group with ids 0, 1 and 2, the bitmaps between them notwithstanding.
constexpr auto kMainControls = std::to_array<ControlTemplate>({
    {main_dlg::kFolderLabel, K::Label, "选择目录:", 5, 5, 69, 8},
    {main_dlg::kFolderTree, K::TreeView, "", 4, 16, 116, 225},
    {main_dlg::kThumbnailLabel, K::Label, "目录中的图像列表:", 123, 5, 77, 8},
    {main_dlg::kLoadingLabel, K::Label, "正在载入...", 297, 7, 52, 8, kHidden},
    {main_dlg::kLoadingProgress, K::ProgressBar, "", 353, 6, 146, 9, kHidden},
    {main_dlg::kThumbnails, K::IconList, "", 123, 16, 376, 99},
    {main_dlg::kSelectedCount, K::Label, "选定的图像: 0", 123, 129, 78, 8},
    {main_dlg::kAdd, K::PushButton, "添加", 210, 118, 55, 18},
    {main_dlg::kAddAll, K::PushButton, "添加全部", 267, 118, 55, 18},
    {main_dlg::kRemove, K::PushButton, "移除", 324, 118, 55, 18},
    {main_dlg::kRemoveAll, K::PushButton, "移除全部", 381, 118, 55, 18},
    {main_dlg::kViewImages, K::PushButton, "查看图像", 438, 118, 55, 18},
    {main_dlg::kSelectedList, K::ReportList, "", 123, 139, 376, 102},
    {main_dlg::kOutputGroup, K::GroupBox, "输出", 4, 245, 162, 63},
    {main_dlg::kFormatLabel, K::Label, "格式:", 8, 261, 22, 8},
    {main_dlg::kFormat, K::ComboBox, "保持原始格式\nJPG\nBMP\nPCX\nGIF\nPNG\nTIF\nWEBP\nAVIF", 35,
     258, 127, 99},
    {main_dlg::kQualityLabel, K::Label, "JPEG，TIFF 品质:", 35, 276, 66, 8},
    {main_dlg::kQuality, K::Edit, "", 103, 274, 44, 12},
    {main_dlg::kQualitySpin, K::UpDown, "", 148, 274, 10, 12},
    {main_dlg::kDestinationLabel, K::Label, "目标:", 8, 292, 28, 8},
    {main_dlg::kDestination, K::ComboBox, "", 35, 290, 114, 66},
    {main_dlg::kBrowseDestination, K::PushButton, "...", 150, 290, 14, 14},
    {main_dlg::kRenameGroup, K::GroupBox, "", 171, 245, 80, 63},
    {main_dlg::kRename, K::CheckBox, "重命名", 177, 245, 36, 10},
    {main_dlg::kPrefixLabel, K::Label, "前缀:", 175, 261, 29, 8},
    {main_dlg::kPrefix, K::Edit, "", 208, 258, 35, 12},
    {main_dlg::kSuffixLabel, K::Label, "后缀:", 175, 277, 29, 8},
    {main_dlg::kSuffix, K::Edit, "", 208, 274, 35, 12},
    {main_dlg::kStartNumberLabel, K::Label, "起始序号:", 175, 291, 38, 8},
    {main_dlg::kStartNumber, K::Edit, "", 219, 289, 24, 12},
    {main_dlg::kResizeGroup, K::GroupBox, "", 255, 245, 114, 63},
    {main_dlg::kResize, K::CheckBox, "调整大小", 261, 245, 44, 10},
    {main_dlg::kResizeTypeLabel, K::Label, "类型:", 268, 264, 21, 8},
    {main_dlg::kResizeType, K::ComboBox, "固定图像\n限制宽度\n限制高度\n忽略比例", 290, 261, 72,
     98},
    {main_dlg::kWidthLabel, K::Label, "宽:", 268, 280, 19, 8},
    {main_dlg::kWidth, K::Edit, "", 290, 278, 20, 12},
    {main_dlg::kHeightLabel, K::Label, "高:", 323, 280, 17, 8},
    {main_dlg::kHeight, K::Edit, "", 342, 278, 20, 12},
    {main_dlg::kDontEnlarge, K::CheckBox, "禁止放大", 268, 294, 51, 10},
    {main_dlg::kSharpen, K::CheckBox, "锐化", 326, 294, 42, 10},
    {main_dlg::kRotateGroup, K::GroupBox, "", 373, 245, 125, 30},
    {main_dlg::kRotate, K::CheckBox, "旋转图像", 379, 245, 44, 10},
    {main_dlg::kRotateMinus90, K::RadioButton, "-90", 384, 260, 23, 8, kGroupStart},
    {main_dlg::kRotateMinus90Bitmap, K::Bitmap, "", 408, 259, 11, 11, kNoStyle,
     picture::kRotateMinus90},
    {main_dlg::kRotate90, K::RadioButton, "90", 424, 260, 21, 8},
    {main_dlg::kRotate90Bitmap, K::Bitmap, "", 446, 259, 11, 11, kNoStyle, picture::kRotate90},
    {main_dlg::kRotate180, K::RadioButton, "180", 460, 260, 24, 8},
    {main_dlg::kRotate180Bitmap, K::Bitmap, "", 482, 258, 15, 14, kNoStyle, picture::kRotate180},
    {main_dlg::kStampGroup, K::GroupBox, "", 373, 278, 125, 30},
    {main_dlg::kStamp, K::CheckBox, "水印", 379, 278, 28, 10},
    {main_dlg::kStampTextLabel, K::Label, "文本:", 381, 293, 24, 8},
    {main_dlg::kStampText, K::Edit, "", 407, 290, 61, 14},
    {main_dlg::kFont, K::PushButton, "字体", 471, 290, 21, 14},
    {main_dlg::kPreview, K::PushButton, "预览(&P)", 210, 313, 55, 18},
    {main_dlg::kStart, K::DefPushButton, "开始(&S)", 267, 313, 55, 18},
    {main_dlg::kViewResults, K::PushButton, "查看结果(&V)", 324, 313, 55, 18},
    {main_dlg::kAbout, K::PushButton, "关于(&A)", 381, 313, 55, 18},
    {main_dlg::kQuit, K::PushButton, "退出(&Q)", 438, 313, 55, 18},
});

// The dialog is built at its full height of 228 units, with the details group and its log below
// the etched line at 76. Its modal frame fixes that size, so showing less of it takes another
// setFixedSize. The log, from 14, 92 to 317, 215, lies inside the group's 8, 81 to 323, 221.
constexpr auto kProgressControls = std::to_array<ControlTemplate>({
    {progress_dlg::kViewResults, K::PushButton, "查看结果", 267, 10, 56, 14, kDisabled},
    {progress_dlg::kStop, K::PushButton, "停止", 267, 27, 56, 14},
    {progress_dlg::kDetails, K::PushButton, "详细信息 >>", 267, 44, 56, 14},
    {kIdStatic, K::Icon, "", 14, 12, 20, 20, kNoStyle, picture::kAppIcon},
    {progress_dlg::kStatus, K::Label, "正在转换文件。请稍等", 52, 13, 210, 11},
    {progress_dlg::kProgressBar, K::ProgressBar, "", 9, 45, 250, 12},
    {progress_dlg::kAutoClose, K::CheckBox, "完成后关闭", 9, 61, 104, 10},
    {kIdStatic, K::EtchedLine, "", 8, 76, 315, 1},
    {kIdStatic, K::GroupBox, "详细信息", 8, 81, 315, 140},
    {progress_dlg::kLog, K::RichEdit, "", 14, 92, 303, 123},
});

// The viewer is resized to the screen when it opens; its template size only
// matters before that.
constexpr auto kViewerControls = std::to_array<ControlTemplate>({
    {viewer_dlg::kAnimation, K::Label, "文件打开错误!", 0, 1, 54, 8},
});

constexpr auto kSlideShowDelayControls = std::to_array<ControlTemplate>({
    {kIdStatic, K::Label, "幻灯片延时(秒):", 7, 10, 62, 8},
    {delay_dlg::kDelay, K::Edit, "", 71, 8, 32, 12},
    {delay_dlg::kDelaySpin, K::UpDown, "", 103, 8, 11, 12, kArrowKeys},
    {kIdOk, K::DefPushButton, "确定", 14, 30, 50, 14},
    {kIdCancel, K::PushButton, "取消", 69, 30, 50, 14},
});

// The icon row names no picture, so the builder leaves an empty label at the template's size. At a
// vertical unit of 12 the message is 66 pixels high and wraps as long as a text line takes 33
// pixels or less. Enter renames rather than overwrites, because the rename button is the default
// one.
constexpr auto kFileExistsControls = std::to_array<ControlTemplate>({
    {file_exists_dlg::kIcon, K::Icon, "", 16, 17, 21, 23},
    {file_exists_dlg::kMessage, K::Label, "", 54, 11, 223, 44},
    {file_exists_dlg::kRemember, K::CheckBox, "为该任务保存该设置", 54, 61, 140, 10},
    {file_exists_dlg::kAutoRename, K::DefPushButton, "自动重命名", 55, 75, 56, 16},
    {file_exists_dlg::kOverwrite, K::PushButton, "覆盖", 115, 75, 56, 16},
    {kIdCancel, K::PushButton, "取消", 175, 75, 56, 16},
});

// Unless the factory supplies a widget for the colour picker, it becomes a plain push button
// without a caption.
constexpr auto kBackgroundColourControls = std::to_array<ControlTemplate>({
    {kIdStatic, K::Label, "背景颜色:", 10, 11, 38, 8},
    {background_dlg::kColourPicker, K::PushButton, "", 51, 9, 84, 12},
    {kIdOk, K::DefPushButton, "确定", 22, 30, 45, 14},
    {kIdCancel, K::PushButton, "取消", 72, 30, 45, 14},
});

// Sizes are client areas in dialog units: with base units 6 and 12 the main dialog's 504 by 335
// becomes 756 by 503 pixels, 502.5 being rounded up. Ids must be unique, since a lookup stops at
// the first match.
constexpr auto kTemplates = std::to_array<DialogTemplate>({
    {dialog::kAbout, "关于 Quorvane", 270, 77, DialogFrame::Modal, kFont, kFontPoints,
     kAboutControls},
    {dialog::kMain, "Quorvane", 504, 335, DialogFrame::Sizable, kFont, kFontPoints, kMainControls},
    {dialog::kProgress, "Quorvane", 332, 228, DialogFrame::Modal, kFont, kFontPoints,
     kProgressControls},
    {dialog::kViewer, "", 320, 200, DialogFrame::Popup, kFont, kFontPoints, kViewerControls},
    {dialog::kSlideShowDelay, "Quorvane", 133, 52, DialogFrame::Modal, kFont, kFontPoints,
     kSlideShowDelayControls},
    {dialog::kFileExists, "Quorvane", 285, 96, DialogFrame::Modal, kFont, kFontPoints,
     kFileExistsControls},
    {dialog::kBackgroundColour, "Quorvane", 144, 50, DialogFrame::Modal, kFont, kFontPoints,
     kBackgroundColourControls},
});

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& dialogTemplate : kTemplates)
    if (dialogTemplate.id == id) return &dialogTemplate;
  return nullptr;
}

// A view of the same table in its own order; nothing is copied.
std::span<const DialogTemplate> AllDialogTemplates() { return kTemplates; }

}  // namespace res
