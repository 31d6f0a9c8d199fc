// The real servers of the tests (nginx, pyftpdlib, aiosmtpd, dnsmasq) come
// from scripts/install-deps. On a machine where one cannot start, a test that
// needs it is skipped, saying which server and why, instead of failing for a
// reason that is not the program's.
#pragma once

#include <gtest/gtest.h>

// In a test body or SetUp: `started` is tried once.
#define QOR_NEED_SERVER(started, name, log)                                                           \
    if (!(started))                                                                                   \
    GTEST_SKIP() << name << " cannot start on this machine, so this test is skipped (install it with " \
                 << "scripts/install-deps): " << (log)
