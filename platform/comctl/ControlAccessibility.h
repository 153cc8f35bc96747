#pragma once
// Internal to platform/comctl: what a screen reader learns of the controls. Qt's own interfaces
// fit most of them; two do not: an automatic radio button, whose group the control manages
// itself, would announce itself as a check box, and the report view of a list view, a Qt tree
// view, would announce itself as a tree. A report view is a table instead: a row per item, a
// cell per column named by its whole text, and column headers with their titles and the sort
// direction the header shows. A view's name is its window text.

class QString;
class QWidget;

// Installs the interfaces of the two controls once; the class registration calls it.
void InstallControlAccessibility();
// The name a screen reader gives the control (the window text of a view).
void SetControlAccessibleName(QWidget* widget, const QString& name);
