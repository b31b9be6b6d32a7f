#pragma once

// The context menus of the editing view and of the rulers run as popups of
// their own, which the toolkit leaves out of the accessibility tree: with
// this installed, the widget that opened one holds it as its last child
// while it is open, as a menu-bar entry holds its popup.
void InstallContextMenuAccessible();
