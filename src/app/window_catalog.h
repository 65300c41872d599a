#pragma once

class Tform1;

/// Tells the main window's dispatcher which window or action stands behind
/// each command. The one place where windows are tied to menu items.
void registerWindows(Tform1& mainWindow);
