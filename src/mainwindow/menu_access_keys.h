#pragma once

class QMenuBar;

// Gives every menu of the bar, and every entry of those menus, an access key: the first letter
// of a word not yet taken in its menu, else its first letter not yet taken. A caption that has
// one already keeps it. The platform shows the keys as it does (underlined, perhaps only
// while Alt is held).
void GiveAccessKeys(QMenuBar& bar);
