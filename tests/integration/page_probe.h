#pragma once

#include <string>
#include <string_view>

#include "vemmel/builder.h"
#include "vemmel/context.h"
#include "vemmel/result.h"

namespace velstrand::testing {

// Builds the application from `builder` and `context` on the GTK backend and
// runs it until window "main" has finished loading its page and `script` has
// run in that page's main world, as the body of an async function. Answers
// what the function returned, as text, or why there is nothing (the page did
// not load within a minute, the script threw).
vemmel::Result<std::string> probe_page(vemmel::Builder builder, vemmel::ShellContext context,
                                       std::string_view script);

}  // namespace velstrand::testing
