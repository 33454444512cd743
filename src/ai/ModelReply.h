#pragma once

#include <QString>

namespace quorvane {

// Reasoning models write their thoughts between <think> and </think>
// before the answer; only the answer is used. An unclosed block (the
// reply was cut short) leaves nothing of the thoughts either.
QString stripThinking(const QString& reply);

} // namespace quorvane
