/*
 * Passes the command line on and returns its result as exit code.
 */
#include "garden-site/site_cli.h"

int main(int argc, char** argv)
{
    return site::RunSiteCli(argc, argv);
}
