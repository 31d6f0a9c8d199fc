/*
 * Writes an nginx configuration into the work folder and runs nginx in the foreground as a child
 * process on a free loopback port, serving m_root with the test's location blocks inside the
 * server block. The pid file, logs and every temp path are under m_work, so servers with different
 * work folders share no files. AccessLog, CountRequests and Log read those files back after or
 * during a run.
 */
#include "tests/servers/LocalHttpServer.h"

#include "tests/fixtures/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// The temp folder is made before the configuration names it; a folder that already exists is left
// as it is, since the mkdir result is not checked.
bool CLocalHttpServer::Start() {
    ::mkdir((m_work + "/nginx-temp").c_str(), 0700);
    // The port is free when picked; another program may take it before nginx
    // binds it, so a start that ends at once is tried again on a new port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = FreeLoopbackPort();
        std::ostringstream c;
        // daemon off keeps nginx in the foreground, so the child process Stop ends is nginx
        // itself.
        c << "daemon off;\n"
          << "worker_processes 1;\n"
          << "pid " << m_work << "/nginx.pid;\n"
          << "error_log " << m_work << "/nginx-error.log;\n";
        // Workers running as nobody cannot read a test's 0700 folder.
        if (::geteuid() == 0) c << "user root;\n";
        // The access log format here is the line layout AccessLog documents and CountRequests
        // searches.
        c << "events { worker_connections 64; }\n"
          << "http {\n"
          << "  default_type application/octet-stream;\n"
          << "  log_format qor '$status $request [$http_content_type]';\n"
          << "  access_log " << m_work << "/nginx-access.log qor;\n"
          << "  client_body_temp_path " << m_work << "/nginx-temp/body;\n"
          << "  proxy_temp_path " << m_work << "/nginx-temp/proxy;\n"
          << "  fastcgi_temp_path " << m_work << "/nginx-temp/fastcgi;\n"
          << "  uwsgi_temp_path " << m_work << "/nginx-temp/uwsgi;\n"
          << "  scgi_temp_path " << m_work << "/nginx-temp/scgi;\n"
          << "  sendfile on;\n"
          << "  server {\n"
          << "    listen 127.0.0.1:" << m_port << ";\n"
          << "    root " << m_root << ";\n"
          << m_locations << "  }\n"
          << "}\n";
        // m_locations is pasted in verbatim, so AddLocation must be called before Start and must
        // hold valid nginx syntax.
        std::string conf = m_work + "/nginx.conf";
        std::ofstream(conf) << c.str();
        // -p and -e point the prefix and early error log at the work folder, so errors from before
        // the configuration is read land there too.
        if (!m_process.Start({"/usr/sbin/nginx", "-p", m_work, "-e", m_work + "/nginx-error.log", "-c", conf},
                             m_work + "/nginx-output.log"))
            return false;
        if (WaitForTcpServer(m_port, m_process, "", 10000)) return true;
        m_process.Stop();
    }
    // Reached only when all five ports have failed.
    return false;
}

std::string CLocalHttpServer::AccessLog() const { return ReadFileText(m_work + "/nginx-access.log"); }

int CLocalHttpServer::CountRequests(const std::string& text) const { return CountLinesWith(AccessLog(), text); }

std::string CLocalHttpServer::Log() const {
    // The error log comes first and nginx's own output follows, as one text.
    return ReadFileText(m_work + "/nginx-error.log") + ReadFileText(m_work + "/nginx-output.log");
}
