/*
 * Gives tests typed references to the main dialog's thumbnail view, selected list and count label,
 * looked up by control id on each call.
 */
#pragma once

#include <stdexcept>

#include <QLabel>

#include "dialog_builder.h"
#include "main_dialog.h"
#include "report_list_ctrl.h"
#include "resource_ids.h"
#include "thumbnail_list_ctrl.h"

// The main dialog's lists and their count label.
template <class T>
T& MainControl(const CMainDialog& dialog, int id) {
  T* control = res::FindControlAs<T>(dialog, id);
  // A lookup that finds no such control gives null. Throwing here ends the test with a clear
  // message instead of a null dereference later.
  if (!control) throw std::runtime_error("the main dialog lacks a control");
  return *control;
}
inline CThumbnailListCtrl& ThumbnailView(const CMainDialog& dialog) {
  return MainControl<CThumbnailListCtrl>(dialog, res::main_dlg::kThumbnails);
}
inline CReportListCtrl& SelectedList(const CMainDialog& dialog) {
  return MainControl<CReportListCtrl>(dialog, res::main_dlg::kSelectedList);
}
inline QLabel& SelectedCount(const CMainDialog& dialog) {
  return MainControl<QLabel>(dialog, res::main_dlg::kSelectedCount);
}
