// Crash safety: the real server binary under a load of organizations
// creating delivery orders and uploading receipts and staff confirming them,
// killed with SIGKILL a few times mid-load and started again on the same data.
// Clients retry every request that got no answer with the same
// Idempotency-Key and body, as the console does. Afterwards every request
// must have taken effect exactly once, every stored receipt must hold the
// bytes sent, and the database must pass SQLite's integrity check.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "../pictures.hpp"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Handed to the server in its environment and sent by sign_in, so both sides must take it from
// this one constant.
constexpr const char* password = "Crash-test-password-2026";
constexpr int kills = 6;
constexpr int orders_at_least = 12;  // per organization, more while kills are still to come
// Caps the load when restarts are slow: two organizations make at most 800 orders together.
constexpr int orders_at_most = 400;

// Binds to port 0, which lets the kernel pick an unused port, then asks getsockname which one it
// was. The test keeps that number for every restart, so clients can go on using the same address.
int free_port() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no free port");
  close(probe);
  // The port is in network byte order. Without ntohs, 8080 (0x1F90) would read as 36895 (0x901F)
  // on a little-endian machine.
  return ntohs(address.sin_port);
}

// The server as a child process on a fixed data directory and port.
class ServerProcess {
 public:
  ServerProcess(fs::path data, int port) : data_(std::move(data)), port_(port) {}
  ~ServerProcess() {
    // The guard matters: pid_ is -1 when no child runs, and kill with -1 signals every process the
    // user is allowed to signal. For the same reason kill_now may only be called after a start
    // that returned.
    if (pid_ > 0) kill_now();
  }

  // Forks and executes the server, then polls it until it answers 200. When this returns the
  // server is ready for requests; a child that dies first, or never answers, ends in an exception.
  void start(bool demo) {
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    const std::string log = (data_.parent_path() / "server.log").string();
    std::vector<std::string> args = {DV_SERVER_BIN, "--listen", listen, "--data", data_.string()};
    if (demo) args.push_back("--demo");
    // Our password goes in first and an inherited entry of the same name is left out, so the
    // server finds exactly one value.
    std::vector<std::string> env = {std::string("DUNVELO_DEMO_PASSWORD=") + password};
    for (char** entry = environ; *entry; ++entry)
      if (!std::string_view(*entry).starts_with("DUNVELO_DEMO_PASSWORD=")) env.emplace_back(*entry);
    // Made before fork: the client threads may hold the allocator's lock then.
    std::vector<char*> argv, envp;
    // The pointers lead into the strings of args and env, so neither vector may change between
    // here and execve.
    for (auto& arg : args) argv.push_back(arg.data());
    for (auto& entry : env) envp.push_back(entry.data());
    // execve finds the end of both arrays by a null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Appending keeps the output of all starts in one log, where truncating would lose what the
      // killed servers wrote.
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      // Reached only if execve failed. _exit skips the exit handlers and stream flushing the child
      // inherited from the test; the parent then sees the child gone and throws.
      _exit(127);
    }
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(1s);
    for (auto waited = 0ms; waited < 60s; waited += 20ms) {
      // Another status, such as the 503 of a server still starting, counts as not ready and is
      // polled again.
      if (auto answer = probe.Get("/api/v1/app-version"); answer && answer->status == 200) return;
      int status = 0;
      // With WNOHANG this returns 0 while the child runs and its pid once it has ended. The child
      // is then reaped, so pid_ is cleared to keep the destructor from signalling a number the
      // system may have given to another process.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("the server stopped at start; see " + log);
      }
      std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("the server did not answer within a minute");
  }

  void kill_now() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Waiting until the process is really gone means its port and file locks are released before
    // the next start.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  fs::path data_;
  int port_;
  pid_t pid_ = -1;
};

// One client's connection. send() repeats a request that got no answer,
// with the same key and body, until one comes.
class Client {
 public:
  Client(int port, std::string token) : http_("127.0.0.1", port), token_(std::move(token)) {
    http_.set_connection_timeout(1s);
    http_.set_read_timeout(30s);
  }

  // Status 0 stands for no answer at all. It matches none of the statuses the callers expect, so
  // it ends up among the refusals.
  struct Answer {
    int status = 0;
    Json body;
  };

  Answer post_json(const std::string& path, const Json& body, const std::string& key) {
    // The lambda runs once per attempt, but key and body are the caller's and do not change, so
    // each attempt sends the same text.
    return send([&] { return http_.Post(path, headers(key), body.dump(), "application/json"); });
  }
  Answer get(const std::string& path) {
    return send([&] { return http_.Get(path, {{"Authorization", "Bearer " + token_}}); });
  }
  Answer post_form(const std::string& path, const httplib::MultipartFormDataItems& items, const std::string& key) {
    return send([&] { return http_.Post(path, headers(key), items); });
  }
  int refused() const { return refused_; }
  int lost() const { return lost_; }

 private:
  httplib::Headers headers(const std::string& key) const {
    return {{"Authorization", "Bearer " + token_}, {"Idempotency-Key", key}};
  }
  // Gives up (status 0) only when no answer came for a minute.
  template <class Request>
  Answer send(Request request) {
    // Set once for all attempts and looked at only after a failed one, so a request is tried at
    // least once.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    for (;;) {
      auto result = request();
      // A server still starting answers 503 with Retry-After and has not acted.
      const bool starting = result && result->status == 503 && result->has_header("Retry-After");
      // Parsing without exceptions turns a body that is not JSON into a discarded value, and the
      // caller still gets the status to report.
      if (result && !starting) return {result->status, Json::parse(result->body, nullptr, false)};
      if (std::chrono::steady_clock::now() > give_up) return {};
      // Refused: the server was down or starting and never saw it. Otherwise it may have acted.
      ++(starting || result.error() == httplib::Error::Connection ? refused_ : lost_);
      std::this_thread::sleep_for(10ms);
    }
  }

  httplib::Client http_;
  std::string token_;
  int refused_ = 0, lost_ = 0;
};

// Makes a single attempt and throws on failure, so it belongs before the first kill.
std::string sign_in(int port, const std::string& email) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60s);  // hashing the password is slow on a busy machine
  const Json login = {{"email", email}, {"password", password}};
  auto answer = client.Post("/api/v1/auth/login", login.dump(), "application/json");
  if (!answer) throw std::runtime_error("sign-in of " + email + ": " + httplib::to_string(answer.error()));
  if (answer->status != 200)
    throw std::runtime_error("sign-in of " + email + ": " + std::to_string(answer->status) + " " + answer->body);
  return Json::parse(answer->body)["data"]["access_token"];
}

// What a client asked for and was answered, to hold against the database.
struct Acknowledged {
  std::string marker;   // the order's notes
  std::string receipt;  // bytes uploaded
  std::string order_id, charge_id, payment_id;
  bool confirmed = false;
  // One entry for each step that went wrong; the final checks want this empty.
  std::vector<std::string> refusals;
};

class Read {
 public:
  // Read-write, since SQLite may have to recover the log a killed server left behind. Without the
  // create flag a missing database is an error, not a new empty one.
  explicit Read(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
  }
  ~Read() { sqlite3_close(db_); }
  // Every row's columns as texts.
  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<std::string>& values = {}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    // SQLite numbers parameters from 1, so values[0] fills the first question mark.
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::vector<std::string>> found;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = sqlite3_column_text(statement, column);
        // Copied at once, because SQLite's pointer is good only until the next step. NULL and
        // empty text both come out as "".
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      found.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return found;
  }
  // The first column of the first row. A query without rows gives "(none)", so a comparison fails
  // with a readable text. Counts are texts too, hence the "1" in the checks.
  std::string one(const std::string& sql, const std::vector<std::string>& values = {}) {
    const auto found = rows(sql, values);
    return found.empty() ? "(none)" : found.front().front();
  }

 private:
  sqlite3* db_ = nullptr;
};

// A file that cannot be opened gives an empty string, which equals no receipt sent here.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(CrashSafety, every_acknowledged_write_survives_sigkill_once_and_retries_double_nothing) {
  // The process id keeps simultaneous runs apart; what an earlier run with the same id left is
  // removed first. The log lands in root, beside the data directory.
  const fs::path root = fs::temp_directory_path() / ("dv-crash-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path data = root / "data";
  const int port = free_port();
  ServerProcess server(data, port);
  server.start(true);

  // Tokens are fetched once and used across all restarts, so a sign-in that did not survive a kill
  // would show up as refusals.
  const std::string org_tokens[] = {sign_in(port, "org@dunvelo.test"), sign_in(port, "company@dunvelo.test")};
  const std::string staff_token = sign_in(port, "employee@dunvelo.test");

  // Guards to_confirm and made. A record belongs to its organization's thread until it is queued,
  // then to the staff thread that takes it, and to the checks once all threads are joined.
  std::mutex mutex;
  std::condition_variable waiting;
  std::deque<Acknowledged*> to_confirm;
  // Holds pointers so that records stay in place while the vector grows; to_confirm and the staff
  // threads point at them.
  std::vector<std::unique_ptr<Acknowledged>> made;
  std::atomic<bool> killing_done = false;
  // Must equal the number of organization threads started below, since the staff stop by it.
  std::atomic<int> organizations_left = 2;
  std::atomic<int> refused = 0, lost = 0;

  auto organization = [&](int who) {
    Client client(port, org_tokens[who]);
    // With the kills over at i = 5 the loop still runs to 12 orders; with the kills over at i = 30
    // it stops there.
    for (int i = 0; i < orders_at_most && (i < orders_at_least || !killing_done); ++i) {
      auto record = std::make_unique<Acknowledged>();
      auto& ack = *record;
      const std::string name = "crash-" + std::to_string(who) + "-" + std::to_string(i);
      ack.marker = name;
      // The name makes each file's bytes unique, so a receipt stored under the wrong payment is
      // noticed. For "crash-0-3" that is 33 bytes of header, a space and 9 of name, 43 in all.
      ack.receipt = dv::test::pictures::png(1200, 1600) + " " + name;
      const Json order = {{"pickup", {{"lat", 15.6031}, {"lng", 32.5262}, {"address", "Khartoum"}}},
                          {"dropoff", {{"lat", 14.4012}, {"lng", 33.5199}}},
                          {"weight_kg", 10 + i % 7},
                          {"category", "car"},
                          {"recipient_name", "Amna"},
                          {"recipient_phone", "0912 345 678"},
                          {"notes", name}};
      // Each step adds its own suffix to the name, so the order, its receipt and its confirmation
      // never share a key.
      const auto created = client.post_json("/api/v1/delivery-orders", order, name + "-order");
      if (created.status != 201) {
        // The loop goes on after a refusal: the record is still kept in made, and the checks at
        // the end report it.
        ack.refusals.push_back("create " + std::to_string(created.status) + " " + created.body.dump());
      } else {
        ack.order_id = created.body["data"]["id"];
        // The create answer names no charge; the order's detail does.
        const auto detail = client.get("/api/v1/delivery-orders/" + ack.order_id);
        // A missing path gives "" and so does a status other than 200; both are recorded as a
        // missing charge below.
        if (detail.status == 200) ack.charge_id = detail.body.value("/data/charge/id"_json_pointer, "");
      }
      if (!ack.order_id.empty() && ack.charge_id.empty()) {
        ack.refusals.push_back("no charge in the order's detail");
      } else if (!ack.charge_id.empty()) {
        const auto uploaded =
            client.post_form("/api/v1/charges/" + ack.charge_id + "/payments",
                             {{"receipt", ack.receipt, "receipt.png", "image/png"}}, name + "-receipt");
        if (uploaded.status != 201)
          ack.refusals.push_back("upload " + std::to_string(uploaded.status) + " " + uploaded.body.dump());
        else
          ack.payment_id = uploaded.body["data"]["id"];
      }
      std::lock_guard lock(mutex);
      // Moving record into made leaves the object where it is, so this address stays valid.
      if (!ack.payment_id.empty()) to_confirm.push_back(&ack);
      made.push_back(std::move(record));
      waiting.notify_all();
    }
    refused += client.refused();
    lost += client.lost();
    --organizations_left;
    waiting.notify_all();
  };

  auto staff = [&] {
    Client client(port, staff_token);
    for (;;) {
      Acknowledged* ack = nullptr;
      {
        std::unique_lock lock(mutex);
        waiting.wait(lock, [&] { return !to_confirm.empty() || organizations_left == 0; });
        // The queue decides, not the counter: payments still queued when the last organization
        // finishes are confirmed before the staff leave.
        if (to_confirm.empty()) break;
        ack = to_confirm.front();
        to_confirm.pop_front();
      }
      // Sent without the lock, so the other threads carry on while this request is retried through
      // a restart.
      const auto confirmed = client.post_json("/api/v1/payments/" + ack->payment_id + "/confirm",
                                              {{"reference", "TRX-" + ack->marker}}, ack->marker + "-confirm");
      std::lock_guard lock(mutex);
      if (confirmed.status == 200 && confirmed.body["data"]["status"] == "confirmed")
        ack->confirmed = true;
      else
        ack->refusals.push_back("confirm " + std::to_string(confirmed.status) + " " + confirmed.body.dump());
    }
    refused += client.refused();
    lost += client.lost();
  };

  std::vector<std::thread> clients;
  clients.emplace_back(organization, 0);
  clients.emplace_back(organization, 1);
  clients.emplace_back(staff);
  clients.emplace_back(staff);

  // Seeded: every run kills at the same moments after each start; what is in
  // flight at that moment still depends on the machine's pace.
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> pause_ms(100, 500);
  for (int k = 0; k < kills; ++k) {
    // Counted from the moment start saw the server answer, so each life of the server gets 100 to
    // 500 ms of load.
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    server.kill_now();
    server.start(false);  // --demo again would change nothing; left out to restart as production does
  }
  // Set only after the last restart, with the server left running, so requests cut off by the last
  // kill can still be retried to an answer.
  killing_done = true;
  for (auto& thread : clients) thread.join();
  // Killed once more instead of stopped in order, so the checks read the data just as a crash
  // leaves it, with no server writing to it.
  server.kill_now();

  Read db(data / "dunvelo.sqlite");
  EXPECT_EQ(db.one("PRAGMA integrity_check"), "ok");
  // A separate check, because integrity_check does not look at foreign keys. It returns a row for
  // each violation.
  EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());

  ASSERT_GE(made.size(), 2u * orders_at_least);
  std::cout << made.size() << " orders through " << kills << " kills; sent again: " << lost.load()
            << " that lost their answer, " << refused.load() << " refused while the server was down\n";
  for (const auto& ack : made) {
    SCOPED_TRACE(ack->marker);
    EXPECT_TRUE(ack->refusals.empty()) << ack->refusals.front();
    // Searched by notes, not by id, so a second order made by a repeated request is found under
    // whatever id it got.
    const auto orders = db.rows("SELECT id, status FROM delivery_orders WHERE notes = ?", {ack->marker});
    ASSERT_EQ(orders.size(), 1u) << "orders made for one request";
    EXPECT_EQ(orders[0][0], ack->order_id);
    EXPECT_EQ(orders[0][1], "available");
    EXPECT_EQ(db.one("SELECT count(*) FROM charges WHERE subject_id = ?", {ack->order_id}), "1");
    EXPECT_EQ(db.one("SELECT status FROM charges WHERE id = ?", {ack->charge_id}), "paid");

    const auto receipts =
        db.rows("SELECT id, status, receipt_file_id FROM payments WHERE charge_id = ?", {ack->charge_id});
    // Fatal, because the lines below index the first row.
    ASSERT_EQ(receipts.size(), 1u) << "receipts stored for one upload";
    EXPECT_EQ(receipts[0][0], ack->payment_id);
    EXPECT_EQ(receipts[0][1], "confirmed");
    // Catches a payment that was recorded while its file was lost or cut short by a kill.
    EXPECT_EQ(file_bytes(data / "files" / receipts[0][2]), ack->receipt);

    EXPECT_TRUE(ack->confirmed);
    // A confirmation carried out twice would leave the payment's status looking right, but would
    // add a second audit entry.
    EXPECT_EQ(
        db.one("SELECT count(*) FROM audit_log WHERE action = 'payment.confirm' AND subject_id = ?", {ack->payment_id}),
        "1");
    EXPECT_EQ(
        db.one("SELECT count(*) FROM delivery_history WHERE order_id = ? AND status = 'available'", {ack->order_id}),
        "1");
  }
  // Nothing beyond what was asked: no order or receipt made by a lost attempt.
  EXPECT_EQ(db.one("SELECT count(*) FROM delivery_orders WHERE notes LIKE 'crash-%'"), std::to_string(made.size()));
  // Goes from payment to charge to order, and expects one payment for each order made.
  EXPECT_EQ(db.one("SELECT count(*) FROM payments p JOIN delivery_orders o ON o.id = (SELECT subject_id FROM "
                   "charges WHERE id = p.charge_id) WHERE o.notes LIKE 'crash-%'"),
            std::to_string(made.size()));
  // A fatal assertion returns before this line, and the data and the server's log then stay on
  // disk.
  fs::remove_all(root);
}

}  // namespace
