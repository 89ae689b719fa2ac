#pragma once

namespace site {

// garden-site's command line; returns the exit status.
int RunSiteCli(int argc, char** argv);

}  // namespace site
