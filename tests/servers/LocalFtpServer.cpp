/*
 * Runs pyftpdlib as a child process on a free loopback port, serving m_root to one user with its
 * output in ftp.log under m_work, and reads that log back so tests can count commands. Start tries
 * up to five ports in turn. When ClaimLongerFiles has set extra bytes, Start writes a small server
 * script into the work folder and runs it in place of the module's own command line.
 */
#include "tests/servers/LocalFtpServer.h"

#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/TempFolder.h"


bool CLocalFtpServer::Start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A new port is picked on each attempt, since the last one may have been taken before the
        // server could bind it.
        m_port = FreeLoopbackPort();
        // Debian's Python packages import only under the system interpreter.
        std::vector<std::string> args{"/usr/bin/python3", "-m", "pyftpdlib", "-D", "-i", "127.0.0.1", "-p",
                                      std::to_string(m_port), "-d", m_root, "-u", m_user, "-P", m_password};
        // The script takes its settings from argv in the order root, port, user, password, extra,
        // which is the order of the arguments built below.
        if (m_extraBytes) {
            // pyftpdlib's own server, with a SIZE that promises more than RETR sends.
            const std::string script = m_work + "/cutting-ftp.py";
            std::ofstream(script) << "import logging, os, sys\n"
                                     "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                     "from pyftpdlib.handlers import FTPHandler\n"
                                     "from pyftpdlib.servers import FTPServer\n"
                                     "root, port, user, password, extra = sys.argv[1:]\n"
                                     "class Cutting(FTPHandler):\n"
                                     "    def ftp_SIZE(self, path):\n"
                                     "        self.respond('213 %d' % (os.path.getsize(path) + int(extra)))\n"
                                     "authorizer = DummyAuthorizer()\n"
                                     "authorizer.add_user(user, password, root, perm='elr')\n"
                                     "Cutting.authorizer = authorizer\n"
                                     "logging.basicConfig(level=logging.DEBUG)\n"
                                     "FTPServer(('127.0.0.1', int(port)), Cutting).serve_forever()\n";
            args = {"/usr/bin/python3", script, m_root, std::to_string(m_port), m_user, m_password,
                    std::to_string(m_extraBytes)};
        }
        // A failure to launch ends Start at once. A server that is not listening within the wait
        // is stopped, and the next attempt uses a new port.
        if (!m_process.Start(args, m_work + "/ftp.log")) return false;
        if (WaitForTcpServer(m_port, m_process, "", 15000)) return true;
        m_process.Stop();
    }
    // Reached only after all five attempts have failed.
    return false;
}

std::string CLocalFtpServer::Log() const { return ReadFileText(m_work + "/ftp.log"); }

// The log is read again on each call, so the count includes every command logged so far.
int CLocalFtpServer::CountCommands(const std::string& text) const { return CountLinesWith(Log(), text); }
