#pragma once

class DialogRunner;
class QMenuBar;
class QWidget;

// Adds the Help menu: "About Stock" names the version, the licence and the store in use (the
// file's path or the server); "Stock Manual" shows the README the program was built with.
void AddHelpMenu(QMenuBar& bar, DialogRunner& runner, QWidget* window);
