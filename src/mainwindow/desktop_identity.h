#pragma once

class QGuiApplication;

// Tells the desktop which installed program the windows belong to: the application id names
// the menu entry and the icon, so a desktop matches the windows with the entry, and every
// window shows the program's icon in its title bar.
void ApplyDesktopIdentity(QGuiApplication& application);
