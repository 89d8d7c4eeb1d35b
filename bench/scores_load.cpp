// zavok-scores-load: many clients sending runs to a score server at once.
//
//   zavok-scores-load --port P [--clients N] [--expect STATUS] FILE...
//
// Each file is sent once, under its own name, by whichever client is free;
// prints how many answers of each status came, the runs answered a second,
// the median and 99th-percentile answer times, and, for every run answered
// 201 or 409, its id. A run that got no answer at all (the connection
// failed) is sent once more, as a client would, and counted. Exit status 1 when an answer was not `--expect`
// (default: any), or when two runs got the same id.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Answer {
    int status = -1;
    double ms = 0;
    long long id = 0;
};

std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, clients = 20, expect = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) port = std::stoi(argv[++i]);
        else if (a == "--clients" && i + 1 < argc) clients = std::stoi(argv[++i]);
        else if (a == "--expect" && i + 1 < argc) expect = std::stoi(argv[++i]);
        else files.push_back(a);
    }
    if (port <= 0 || files.empty()) {
        std::fprintf(stderr, "usage: zavok-scores-load --port P [--clients N] [--expect STATUS] FILE...\n");
        return 2;
    }
    std::vector<std::string> bodies;
    for (const auto& f : files) bodies.push_back(Read(f));
    std::vector<Answer> answers(bodies.size());
    std::atomic<std::size_t> next{0};
    std::atomic<int> retries{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(300);
            for (std::size_t i; (i = next++) < bodies.size();) {
                const auto t0 = std::chrono::steady_clock::now();
                const std::string path = "/api/runs?name=load" + std::to_string(i);
                auto r = c.Post(path.c_str(), bodies[i], "text/plain");
                if (!r) {  // no answer at all (the connection failed): a client sends it again
                    ++retries;
                    std::fprintf(stderr, "%s: %s, sent again\n", files[i].c_str(), httplib::to_string(r.error()).c_str());
                    r = c.Post(path.c_str(), bodies[i], "text/plain");
                }
                answers[i].ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                if (!r) {
                    std::fprintf(stderr, "%s: %s\n", files[i].c_str(), httplib::to_string(r.error()).c_str());
                    continue;
                }
                answers[i].status = r->status;
                if (r->status == 201 || r->status == 409) answers[i].id = nlohmann::json::parse(r->body)["id"];
            }
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::map<int, int> count;
    std::vector<double> ms;
    std::map<long long, int> ids;
    int status = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ++count[answers[i].status];
        ms.push_back(answers[i].ms);
        if (answers[i].id && ++ids[answers[i].id] > 1) status = 1;
        if (expect && answers[i].status != expect) {
            std::fprintf(stderr, "%s: %d, not %d\n", files[i].c_str(), answers[i].status, expect);
            status = 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("runs %zu clients %d seconds %.2f runs/s %.1f p50 %.0f ms p99 %.0f ms", answers.size(), clients,
                seconds, answers.size() / seconds, at(0.5), at(0.99));
    for (const auto& [s, n] : count) std::printf(" status%d %d", s, n);
    std::printf(" distinct-ids %zu sent-again %d\n", ids.size(), retries.load());
    for (std::size_t i = 0; i < answers.size(); ++i) std::printf("id %s %lld\n", files[i].c_str(), answers[i].id);
    return status;
}
