#pragma once
// The boxes of the reference tree: menus, content items, code lists, the
// document records, the earlier texts of notes and the trash box.
#include <QString>

namespace rudo {

class Box;

inline const QString kMenuBox = QStringLiteral("menu_nodes");
inline const QString kContentBox = QStringLiteral("content_items");
inline const QString kCodeListBox = QStringLiteral("code_lists");
inline const QString kContentFilesBox = QStringLiteral("content_files");
inline const QString kContentVersionsBox = QStringLiteral("content_versions");
// Opened with the encrypted personal boxes and carried by backups; nothing
// reads or writes it.
inline const QString kTrashBox = QStringLiteral("be_trash");

// Start-up steps; each opens its boxes plain and throws the first failure.
// The menu and content boxes, in that order, with the main boxes' options.
void openMainReferenceBoxes();
// The code lists.
void openCodeListBox();
// The earlier texts of notes.
void openContentVersionsBox();

// The first menus (five groups, each with its children, in order) into a menu
// box that holds no record.
void seedInitialMenus(Box& menu);

} // namespace rudo
