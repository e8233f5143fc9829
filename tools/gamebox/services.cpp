/*
 * Turns a folder of sample replies into a running loopback server. The routes text is parsed
 * first, then the server is created, because its port must be known before an address can be
 * written into the text replies. Each reply file is read and prepared once, so requests are
 * answered from memory. The server and routes become members only when every route is set up; on a
 * failure the local server is destroyed and the object keeps what it had.
 */
#include "tools/gamebox/services.h"

#include <fstream>
#include <sstream>

#include "core/AESUtil.h"

namespace runner {
namespace {

const std::size_t kKeptRequests = 16;

// An empty file still counts as read and gives "". When the file cannot be opened, out is left
// untouched.
bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string contentTypeOf(const std::string& file) {
    if (endsWith(file, ".xml")) return "text/xml";
    if (endsWith(file, ".json")) return "application/json";
    if (endsWith(file, ".html")) return "text/html";
    if (endsWith(file, ".png")) return "image/png";
    return "text/plain";
}

// Pictures go out as they are; text replies name the stand-ins where they hold "{services}".
std::string withAddress(std::string text, const std::string& base) {
    static const std::string mark = "{services}";
    // The search goes on behind the inserted address, so inserted text is not scanned again.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + base.size()))
        text.replace(at, mark.size(), base);
    return text;
}

}  // namespace

bool parseServiceRoutes(const std::string& text, std::vector<ServiceRoute>* routes, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // w[0][0] exists because >> yields no empty words. "/a b.xml" is a plain route and "/a
        // b.xml channel" an encrypted one; a fourth word stops the parse, with the earlier routes
        // already appended.
        if (w.size() < 2 || w.size() > 3 || w[0][0] != '/' || (w.size() == 3 && w[2] != "channel")) {
            *error = "line " + std::to_string(number) + ": not \"PATH FILE [channel]\"";
            return false;
        }
        routes->push_back({w[0], w[1], w.size() == 3});
    }
    return true;
}

bool ServiceStandIns::start(const std::string& folder, std::string* error) {
    std::string text;
    if (!readFile(folder + "/routes.txt", &text)) {
        *error = "no " + folder + "/routes.txt";
        return false;
    }
    std::vector<ServiceRoute> routes;
    if (!parseServiceRoutes(text, &routes, error)) {
        *error = folder + "/routes.txt: " + *error;
        return false;
    }
    auto server = std::make_unique<host::LoopbackServer>();
    // Nothing in a run reads the requests back (the trace has them from the kit's side): a long
    // run keeps only the latest few, not one record of every request it made.
    server->keepLatestRequests(kKeptRequests);
    std::string base = server->url("/");
    // Without the final slash, "{services}/x" in a reply becomes an address with a single slash
    // before x.
    base.pop_back();
    for (const auto& r : routes) {
        std::string body;
        if (!readFile(folder + "/" + r.file, &body)) {
            *error = "no reply file " + folder + "/" + r.file + " for " + r.path;
            return false;
        }
        host::LoopbackServer::Reply reply;
        reply.contentType = contentTypeOf(r.file);
        // The address goes in before encryption, as the mark could not be found in the encrypted
        // bytes.
        if (reply.contentType != "image/png") body = withAddress(body, base);
        // The channel service sends its switches encrypted; the kit decrypts them with its key.
        if (r.channel && !AESUtil::getInstance()->cbc_encryp(body, reply.body)) {
            *error = "cannot encrypt " + r.file;
            return false;
        }
        if (!r.channel) reply.body = std::move(body);
        server->route(r.path, reply);
    }
    // On a second start, the earlier server is stopped and destroyed here, after the new one has
    // all its routes.
    server_ = std::move(server);
    routes_ = std::move(routes);
    return true;
}

std::string ServiceStandIns::base() const {
    if (!server_) return std::string();
    std::string b = server_->url("/");
    b.pop_back();
    return b;
}

}  // namespace runner
