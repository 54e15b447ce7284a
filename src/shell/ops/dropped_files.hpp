#pragma once

// Files dropped on the window: the page learns their paths from an event, may ask each one's
// size through plugin:fs|stat, and may read exactly those files, each once, through
// plugin:fs|read_file, under the file actions' rule.

#include <QPoint>
#include <QStringList>
#include <span>
#include <string>

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

// {type: "drop", paths, position: {x, y}} (the position in the window, physical pixels).
inline constexpr char kDragDropEvent[] = "kivoro://drag-drop";

// The largest file a drop lets the page read: all attachments of one message together.
inline constexpr std::size_t kMaxDroppedFileBytes = 32 * 1024 * 1024;

// The dropped files replace those of any earlier drop as the ones the page may read.
void grant_dropped_files(const QStringList& paths);

// The event's payload for a drop of `paths` at `position`.
std::string drop_event_payload(const QStringList& paths, QPoint position);

// plugin:fs|stat: {size} of a dropped file; plugin:fs|read_file: its bytes as Base64 text, once.
std::span<const OperationEntry> dropped_file_operations();

}  // namespace kivoro::shell
