#pragma once

#include <QDialog>

class CLinkLabel;

// The About box: the icon, the product name with its version and the home
// page link.
class CAboutDialog : public QDialog {
 public:
  explicit CAboutDialog(QWidget* parent = nullptr);

  CLinkLabel* HomePageLink() const { return m_pLink; }

 private:
  CLinkLabel* m_pLink = nullptr;
};

// The product name and version, as the caption and the About box show them.
QString ProductTitle();

// Runs the About box modally over the parent.
void RunAboutBox(QWidget* parent);
