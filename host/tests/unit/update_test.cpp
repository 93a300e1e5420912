/*
 * Tests the path an update takes: comparing versions, choosing a download from a manifest, asking
 * endpoints, fetching and verifying the signed package, and installing it. HTTP answers, the
 * Windows shell and process exit come from fakes, while signatures, zip archives and the replaced
 * program file are real. Most groups call one stage directly with hand-made input. The last group
 * drives the stages through host commands, where the ids returned by the check and the download
 * must be passed on to the install. Failures are largely compared by their message text, so
 * changing a message means changing the test.
 */
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "update/installer.hpp"
#include "update/manifest.hpp"
#include "update/minisign.hpp"
#include "update/target.hpp"
#include "update/update_error.hpp"
#include "update/updater.hpp"
#include "update/version.hpp"
#include "update_test_support.hpp"

namespace dv::update {
namespace {

using nlohmann::json;

constexpr const char* kEndpoint = "https://downloads.test/latest.json";
constexpr const char* kPackage = "https://downloads.test/dunvelo-staff-1.0.1.zip";

// Turns a failure into text that can be compared. A call that unexpectedly succeeds yields "(no
// error)" and so shows up as a mismatch. An exception of another type passes through and fails the
// test.
template <typename F>
std::string error_of(F&& f) {
  try {
    f();
  } catch (const UpdateError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Versions, FollowSemanticVersionOrder) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"v1.0.1", "1.0.0", 1},
      {"vv1.0.1", "1.0.0", 1},
      {"1.0.0", "1.0.0", 0},
      {"0.9.9", "1.0.0", -1},
      {"1.10.0", "1.9.0", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.0.0-beta", "1.0.0", -1},
      {"1.0.0-alpha.2", "1.0.0-alpha.10", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-1", "1.0.0-alpha", -1},
      {"1.0.0+build.7", "1.0.0", 0},
  };
  // The numbers are compared as numbers, so 1.10.0 is above 1.9.0 and alpha.2 is below alpha.10. A
  // pre-release sorts below its release, a numeric identifier sorts below a word, and build
  // metadata does not count. Leading "v" characters are dropped, even two of them.
  for (const auto& c : cases) {
    const auto a = parse_version(c.a), b = parse_version(c.b);
    // Both results are dereferenced next, so an unparsed version has to stop the test here.
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compare(*a, *b), c.order) << c.a << " vs " << c.b;
  }
  // Rejected are a wrong number of parts, a part with a leading zero, a part that is not a number,
  // an empty string, an empty pre-release, and a numeric pre-release identifier with a leading
  // zero.
  for (const auto* bad : {"1.0", "1.0.0.0", "01.0.0", "1.0.x", "", "1.0.0-", "1.0.0-01"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(TargetKeys, AreTriedMostSpecificFirst) {
  // The order matters because choose_download takes the first key it finds: the key that names the
  // installer type has to come before the general one.
  EXPECT_EQ(target_keys("windows", "x86_64", "nsis"),
            (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
  EXPECT_EQ(current_target_keys(), std::vector<std::string>{"linux-x86_64"});
}

TEST(Manifest, ChoosesTheEntryOfTheFirstTargetKeyPresent) {
  const auto windows = target_keys("windows", "x86_64", "nsis");
  const json both = {{"platforms",
                      {{"windows-x86_64", {{"url", "u2"}, {"signature", "s2"}}},
                       {"windows-x86_64-nsis", {{"url", "u1"}, {"signature", "s1"}}}}}};
  // Both keys are present here, so the order of the target keys decides. In the next manifest the
  // specific key is absent and the search falls through to the general one.
  EXPECT_EQ(choose_download(both, windows).url, "u1");
  const json generic = {{"platforms", {{"windows-x86_64", {{"url", "u2"}, {"signature", "s2"}}}}}};
  EXPECT_EQ(choose_download(generic, windows).url, "u2");
  // Without a `platforms` object, the top-level url and signature serve the target.
  EXPECT_EQ(choose_download({{"url", "u"}, {"signature", "s"}}, windows).signature, "s");

  // The three ways to end up without a download: platforms listed but none matching, no url, and
  // no signature. The first message names the keys in the order they were tried.
  const struct {
    json manifest;
    const char* text;
  } failures[] = {
      {{{"platforms", {{"darwin-aarch64", {{"url", "u"}, {"signature", "s"}}}}}},
       "None of the fallback platforms `[windows-x86_64-nsis, windows-x86_64]` were found in the "
       "response `platforms` object"},
      {{{"signature", "s"}}, "the `url` field was not set on the updater response"},
      {{{"url", "u"}}, "the `signature` field was not set on the updater response"},
  };
  for (const auto& f : failures)
    EXPECT_EQ(error_of([&] { choose_download(f.manifest, windows); }), f.text) << f.manifest;
}

TEST(Manifest, ReadsVersionNotesAndAnRfc3339Date) {
  // The date has fractional seconds and a numeric offset, and both must be accepted.
  const auto m =
      read_manifest({{"version", "v1.0.1"}, {"notes", "Fixes"}, {"pub_date", "2026-12-01T10:00:00.5+02:00"}});
  EXPECT_EQ(m.version, "1.0.1");
  EXPECT_EQ(m.notes, "Fixes");
  // A date without a time, a day that February does not have, a date in words, and an hour past
  // 23. The prefix alone is compared, since the rest of the message may differ by case.
  for (const auto* bad : {"2026-12-01", "2026-02-30T10:00:00Z", "1 Dec 2026", "2026-12-01T25:00:00Z"})
    EXPECT_TRUE(error_of([&] {
                  read_manifest({{"version", "1.0.1"}, {"pub_date", bad}});
                }).starts_with("invalid value for `pub_date`: "))
        << bad;
  EXPECT_EQ(error_of([] { read_manifest({{"version", "one"}}); }), "invalid value for `version`: one");
}

class UpdateCheck : public ::testing::Test {
 protected:
  // Each call builds a new Updater around the fixture's `http`, so a test can change an answer
  // between two checks, and the recorded requests add up across them.
  Updater updater(std::vector<std::string> endpoints = {kEndpoint}) {
    config::UpdateSettings settings;
    settings.endpoints = std::move(endpoints);
    return Updater(settings, "1.0.0", {"linux-x86_64"}, http);
  }
  void answer(const std::string& url, long status, const json& body) {
    // A null body becomes an empty one. Dumping it would send the text "null", which is valid
    // JSON.
    http.answers[url] = {status, body.is_null() ? "" : body.dump()};
  }
  // The signature is merely carried along here: these tests end at the check and download nothing.
  static json manifest(const std::string& version) {
    return {{"version", version},
            {"notes", "Faster lists"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms", {{"linux-x86_64", {{"url", kPackage}, {"signature", "c2ln"}}}}}};
  }
  test::FakeHttp http;
};

TEST_F(UpdateCheck, OffersOnlyAStrictlyNewerVersion) {
  const struct {
    const char* version;
    bool offered;
  } cases[] = {{"v1.0.1", true}, {"1.0.0", false}, {"v1.0.0", false}, {"0.9.0", false}, {"1.0.1-rc.1", true}};
  // The running version is 1.0.0, so an equal version is not offered, with or without the "v".
  // 1.0.1-rc.1 is offered because it is a pre-release of a higher version and still sorts above
  // 1.0.0.
  for (const auto& c : cases) {
    answer(kEndpoint, 200, manifest(c.version));
    EXPECT_EQ(updater().check() != nullptr, c.offered) << c.version;
  }
  ASSERT_FALSE(http.requests.empty());
  EXPECT_EQ(http.requests[0].headers[0], "Accept: application/json");
}

TEST_F(UpdateCheck, Status204MeansNoUpdate) {
  // A 204 is a proper answer and gives a null result without an error, unlike the 404 further
  // down.
  answer(kEndpoint, 204, nullptr);
  EXPECT_EQ(updater().check(), nullptr);
}

TEST_F(UpdateCheck, ABuildWithoutAFeedAsksNoOne) {
  // Having no endpoints counts as having no update, and it must not touch the network.
  EXPECT_EQ(updater({}).check(), nullptr);
  EXPECT_TRUE(http.requests.empty());
}

TEST_F(UpdateCheck, MovesToTheNextEndpointUntilOneAnswers) {
  const std::string first = "https://a.test/latest.json", second = "https://b.test/latest.json";
  // An error status does not end the check: the body is valid JSON, yet the second endpoint is
  // asked and its manifest is used.
  answer(first, 503, {{"error", "down"}});
  answer(second, 200, manifest("1.0.1"));
  EXPECT_EQ(updater({first, second}).check()->download.url, kPackage);
  // Now the first endpoint gives no answer at all, instead of an error status. The check must move
  // on in the same way.
  http.answers[first].answered = false;
  EXPECT_EQ(updater({first, second}).check()->manifest.version, "1.0.1");
}

TEST_F(UpdateCheck, FailsWithTheReasonWhenNoManifestIsUsable) {
  // No answer is registered for the endpoint yet. This and the 404 below give the same general
  // message, because neither leaves a manifest to examine.
  EXPECT_EQ(error_of([&] { updater().check(); }), "Could not fetch a valid release JSON from the remote");
  answer(kEndpoint, 404, nullptr);
  EXPECT_EQ(error_of([&] { updater().check(); }), "Could not fetch a valid release JSON from the remote");
  // Set directly because answer() dumps a JSON value and so cannot produce text that is not JSON.
  http.answers[kEndpoint] = {200, "<html>not json</html>"};
  EXPECT_TRUE(error_of([&] { updater().check(); }).starts_with("the update manifest is not valid JSON"));
  // The manifest parses and names a newer version, yet an unusable date still fails the check with
  // its own reason.
  auto bad_date = manifest("1.0.1");
  bad_date["pub_date"] = "yesterday";
  answer(kEndpoint, 200, bad_date);
  EXPECT_EQ(error_of([&] { updater().check(); }), "invalid value for `pub_date`: not an RFC 3339 date-time");
  // The lambda covers building the Updater as well as the check, so the test does not depend on
  // which of the two refuses the plain http address.
  EXPECT_EQ(error_of([&] { updater({"http://downloads.test/latest.json"}).check(); }),
            "The configured updater endpoint must use a secure protocol like `https`.");
}

// Signed artifacts made with the minisign tool and a throwaway key pair.
class UpdateDownload : public ::testing::Test {
 protected:
  // One key pair serves the suite. Tests that need a foreign signature make a second one.
  static void SetUpTestSuite() { key = new test::SigningKey(); }
  static void TearDownTestSuite() { delete key; }

  // Builds by hand what a check would have returned, so a test can pair a signature with an
  // announced version of its choice.
  FoundUpdate found(const std::string& signature, const std::string& version = "1.0.1") {
    FoundUpdate update;
    update.current_version = "1.0.0";
    update.manifest = read_manifest({{"version", version}});
    update.download = {kPackage, signature};
    return update;
  }
  // The default argument is evaluated at each call, after SetUpTestSuite has set `key`. Progress
  // events are appended to `events`, and this helper does not clear them.
  std::vector<std::uint8_t> download(const FoundUpdate& update, const std::string& public_key = key->public_key()) {
    config::UpdateSettings settings;
    settings.public_key = public_key;
    return Updater(settings, "1.0.0", {"linux-x86_64"}, http).download(update, [&](json e) { events.push_back(e); });
  }

  static inline test::SigningKey* key = nullptr;
  const std::string package = "PK-the new version of the program";
  test::FakeHttp http;
  std::vector<json> events;
};

TEST_F(UpdateDownload, AcceptsBothSignatureKindsAndReportsProgress) {
  for (const bool legacy : {false, true}) {
    http.answers[kPackage] = {200, package};
    // The events of the first pass would otherwise precede those of the second and break the
    // comparison.
    events.clear();
    // The signed comment says v1.0.1 while the manifest says 1.0.1: the leading "v" must not count
    // as a difference.
    const auto update = found(key->sign(package, "timestamp:1765700000\tfile:pkg.zip\tversion:v1.0.1", legacy));
    EXPECT_EQ(download(update), test::bytes_of(package)) << "legacy " << legacy;
    // The fake delivers the body in two pieces. The package has 33 bytes, so the expected lengths
    // are 16 and 17, after a Started event announcing 33.
    const std::size_t half = package.size() / 2;
    EXPECT_EQ(events, (std::vector<json>{{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}},
                                         {{"event", "Progress"}, {"data", {{"chunkLength", half}}}},
                                         {{"event", "Progress"}, {"data", {{"chunkLength", package.size() - half}}}},
                                         {{"event", "Finished"}}}));
  }
  EXPECT_EQ(http.requests.back().headers[0], "Accept: application/octet-stream");
}

TEST_F(UpdateDownload, AcceptsATrustedCommentThatNamesNoVersion) {
  http.answers[kPackage] = {200, package};
  // The version is compared when the signed comment has a version part. Without one, a valid
  // signature is enough.
  EXPECT_EQ(download(found(key->sign(package, "timestamp:1765700000\tfile:pkg.zip"))), test::bytes_of(package));
}

TEST_F(UpdateDownload, RefusesChangedBytesAnotherKeyOrAnotherVersion) {
  const auto signature = key->sign(package, "version:1.0.1");
  auto changed = package;
  // Flips one bit and keeps the length, so nothing but the signature check can notice the change.
  changed[5] ^= 1;
  http.answers[kPackage] = {200, changed};
  EXPECT_EQ(error_of([&] { download(found(signature)); }), "the update's signature does not match its contents");

  http.answers[kPackage] = {200, package};
  // A signature from another key pair is reported as a different key, not as changed contents.
  const test::SigningKey other;
  EXPECT_EQ(error_of([&] { download(found(other.sign(package, "version:1.0.1"))); }),
            "the update was signed with a different key than the configured one");

  // This signature is genuine for these bytes. The refusal rests solely on the signed version,
  // 1.0.2, differing from the announced 1.0.1, which keeps a correctly signed other release from
  // being installed under this announcement.
  EXPECT_EQ(error_of([&] { download(found(key->sign(package, "timestamp:1\tversion:1.0.2"))); }),
            "The update was signed for version 1.0.2 but the update endpoint announced version 1.0.1. "
            "The endpoint response may have been tampered with to force installing a different release.");
}

TEST_F(UpdateDownload, ReadsTheVersionPartBetweenOtherParts) {
  // The comment scripts/release.sh signs: the version part ends at the tab before the target.
  const auto comment = [](const std::string& version) {
    return "timestamp:1765700000\tfile:dunvelo-staff-" + version + "-linux-x86_64.zip\tversion:" + version +
           "\ttarget:linux-x86_64";
  };
  http.answers[kPackage] = {200, package};
  EXPECT_EQ(download(found(key->sign(package, comment("1.0.1")))), test::bytes_of(package));
  EXPECT_EQ(error_of([&] { download(found(key->sign(package, comment("1.0.2")))); }),
            "The update was signed for version 1.0.2 but the update endpoint announced version 1.0.1. "
            "The endpoint response may have been tampered with to force installing a different release.");
}

TEST_F(UpdateDownload, RefusesAnEditedTrustedComment) {
  http.answers[kPackage] = {200, package};
  // Starts as a fully valid signature for 1.0.2, so the edit below is the one thing wrong with it.
  const auto signature = key->sign(package, "version:1.0.2");
  // Decode, edit the trusted comment to match the manifest, encode again.
  std::vector<unsigned char> raw(signature.size());
  std::size_t length = 0;
  // The signature string is Base64 around the whole text of the signature file. Decoded data is
  // never longer than its Base64 form, so a buffer of the encoded size is enough, and `length`
  // tells how much of it was filled.
  sodium_base642bin(raw.data(), raw.size(), signature.data(), signature.size(), nullptr, &length, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  std::string text(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
  // Both strings have 13 characters. After the edit the comment names 1.0.1 like the manifest, so
  // the version comparison would pass, and the signature over the comment has to catch the change.
  text.replace(text.find("version:1.0.2"), 13, "version:1.0.1");
  EXPECT_EQ(error_of([&] { download(found(test::base64(text))); }),
            "the update's trusted comment does not match its signature");
}

TEST_F(UpdateDownload, FailsOnAnUnreadableSignatureOrAFailedRequest) {
  http.answers[kPackage] = {200, package};
  // The fake has the package ready with status 200, so these failures come from the signature text
  // and not from the request.
  EXPECT_EQ(error_of([&] { download(found("not base64 at all!")); }),
            "failed to decode the update signature: it must be the contents of the signature file as a string");
  // Found by fuzzing: empty Base64, at either level, reached libsodium with a null buffer.
  for (const auto& empty : {std::string(), test::base64("untrusted comment: x\n\ntrusted comment: \n\n")})
    EXPECT_EQ(error_of([&] { download(found(empty)); }), "the update signature is not a minisign signature file");
  // The same kind of input for the public key: a comment line followed by an empty key line.
  EXPECT_EQ(error_of([] { decode_public_key(test::base64("untrusted comment: x\n\n")); }),
            "the update public key is not a minisign Ed25519 public key");
  // The body of an error response must not be taken for the package.
  http.answers[kPackage] = {404, "gone"};
  EXPECT_EQ(error_of([&] { download(found(key->sign(package, "version:1.0.1"))); }),
            "Download request failed with status: 404");
  // Covers the failures so far: not even Started may be reported for a signature that cannot be
  // read or for a response with an error status.
  EXPECT_TRUE(events.empty());
  // The address still answers 404, so getting this message shows that the missing key is noticed
  // before the response status is judged.
  EXPECT_EQ(error_of([&] { download(found(key->sign(package, "version:1.0.1")), ""); }),
            "no update public key is configured");
}

TEST(Installer, RecognisesSetupProgramsMsiPackagesAndZippedInstallers) {
  // The length is given explicitly: eight header bytes and the eight characters of " package".
  const std::string msi_header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 package", 16);
  // Raw bytes carry no file name, so the kind is recognised from how the content begins.
  EXPECT_EQ(recognise_installer(test::bytes_of("MZ\x90 setup")).kind, InstallerKind::setup_program);
  EXPECT_EQ(recognise_installer(test::bytes_of(msi_header)).kind, InstallerKind::msi);

  // The README is passed over and the first entry with an installer's extension wins, so the msi
  // is taken although an exe follows. The result holds the bytes of that entry, not those of the
  // archive.
  const auto zipped = recognise_installer(
      test::make_zip({{"README.txt", "read me"}, {"Dunvelo Staff_1.0.1_x64_en-US.msi", msi_header}, {"b.exe", "MZ"}}));
  EXPECT_EQ(zipped.kind, InstallerKind::msi);
  EXPECT_EQ(zipped.bytes, test::bytes_of(msi_header));
  // An entry inside a folder and an extension in capitals are both accepted.
  EXPECT_EQ(recognise_installer(test::make_zip({{"setup/Dunvelo-Setup.EXE", "MZ!"}})).kind,
            InstallerKind::setup_program);

  // A readable archive without an installer gets its own message. Bytes of no known kind are
  // treated as an archive and fail as an unreadable one.
  EXPECT_EQ(error_of([] {
              recognise_installer(test::make_zip({{"README.txt", "x"}}));
            }),
            "binary for the current target not found in the archive");
  EXPECT_TRUE(error_of([] {
                recognise_installer(test::bytes_of("neither"));
              }).starts_with("the update archive could not be read"));
}

TEST(Installer, BuildsTheSetupProgramCommandLine) {
  using config::InstallMode;
  const std::string exe = R"(C:\Users\a b\AppData\Local\Temp\u\dunvelo-staff-installer.exe)";
  const struct {
    InstallMode mode;
    bool restart;
    std::vector<std::string> args;
    const char* parameters;
  } cases[] = {
      {InstallMode::passive, true, {}, "/P /UPDATE /R /ARGS"},
      {InstallMode::quiet, true, {}, "/S /UPDATE /R /ARGS"},
      {InstallMode::basic_ui, true, {}, "/UPDATE /ARGS"},
      {InstallMode::passive, false, {}, "/P /UPDATE"},
      {InstallMode::passive,
       true,
       {"--flag", "a b", R"(q"t)", R"(dir\)"},
       R"(/P /UPDATE /R /ARGS --flag "a b" "q\"t" dir\)"},
  };
  for (const auto& c : cases) {
    const auto line = setup_program_command(exe, c.mode, c.restart, c.args, {});
    EXPECT_EQ(line.program, exe);
    EXPECT_EQ(line.parameters, c.parameters);
  }
  // Installer arguments from the settings follow the flags, and they are passed on without a
  // restart too.
  EXPECT_EQ(setup_program_command(exe, InstallMode::passive, false, {}, {"/D=C:\\x"}).parameters,
            "/P /UPDATE /D=C:\\x");
  EXPECT_EQ(quote_argument(R"(a b\)"), R"("a b\\")");
  // Without the quotes an empty argument would vanish from the command line.
  EXPECT_EQ(quote_argument(""), R"("")");
}

TEST(Installer, BuildsTheMsiCommandLine) {
  using config::InstallMode;
  const std::string msi = R"(C:\Temp\u 1\dunvelo-staff-installer.msi)";
  // With a Windows folder given, msiexec is named by its full path. With nullopt, as further down,
  // the bare program name is used.
  const auto line = msi_command(msi, InstallMode::passive, true, {}, {}, std::string(R"(C:\Windows)"));
  EXPECT_EQ(line.program, R"(C:\Windows\System32\msiexec.exe)");
  // A restart adds both launch properties, and LAUNCHAPPARGS is present even when there are no
  // arguments. Without a restart, as in the next call, both are left out while /promptrestart
  // stays.
  EXPECT_EQ(
      line.parameters,
      R"(/i "C:\Temp\u 1\dunvelo-staff-installer.msi" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
  EXPECT_EQ(msi_command(msi, InstallMode::quiet, false, {}, {"X=1"}, std::nullopt).parameters,
            R"(/i "C:\Temp\u 1\dunvelo-staff-installer.msi" /quiet /promptrestart X=1)");
  EXPECT_EQ(msi_command(msi, InstallMode::basic_ui, true, {"--a", "b"}, {}, std::nullopt).program, "msiexec.exe");
  // The program's arguments are joined by spaces into the one quoted LAUNCHAPPARGS value.
  EXPECT_EQ(
      msi_command(msi, InstallMode::basic_ui, true, {"--a", "b"}, {}, std::nullopt).parameters,
      R"(/i "C:\Temp\u 1\dunvelo-staff-installer.msi" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="--a b")");
}

TEST(Installer, NamesTheShellsFailure) {
  const struct {
    long code;
    const char* text;
  } cases[] = {{8, "the system is out of memory or resources"},
               {26, "a sharing violation occurred"},
               {31, "no application is associated with the installer"},
               {29, "the DDE transaction failed"},
               {32, "the specified DLL was not found"},
               {2, "ShellExecuteW failed with code 2"}};
  // ShellExecuteW reports success with values above 32, so 32 itself is still a failure. A code
  // without a text of its own, such as 2 here, is shown by its number.
  for (const auto& c : cases) EXPECT_EQ(shell_execute_error_text(c.code), c.text);
}

TEST(Installer, OnWindowsStartsTheInstallerThenEndsTheProgram) {
  test::TempDir temp;
  test::FakeShell shell;
  test::FakeProcess process;
  process.args = {"--x"};
  config::UpdateSettings settings;
  // The fake process throws ProcessEnded where the real one would exit, which gives control back
  // to the test.
  EXPECT_THROW(
      install_windows(recognise_installer(test::bytes_of("MZ setup")), settings, true, shell, process, temp.path()),
      test::ProcessEnded);
  EXPECT_EQ(process.exit_code, 0);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_TRUE(shell.opened[0].first.ends_with("-installer.exe"));
  // The installer file must still be there after the program has ended, because the started
  // installer runs from it.
  EXPECT_EQ(test::read_text(shell.opened[0].first), "MZ setup");
  EXPECT_EQ(shell.opened[0].second, "/P /UPDATE /R /ARGS --x");

  // Clears what the first run recorded, so the checks below cannot pass or fail on old values.
  shell.opened.clear();
  process.exit_code.reset();
  shell.fail_with = shell_execute_error_text(31);
  EXPECT_EQ(error_of([&] {
              install_windows(recognise_installer(test::bytes_of("MZ setup")), settings, true, shell, process,
                              temp.path());
            }),
            "no application is associated with the installer");
  // When the installer could not be started, the program must keep running, so no exit may have
  // been requested.
  EXPECT_FALSE(process.exit_code);
  // The parent folder does not exist. The shell is still set to fail, so getting this message
  // shows that the folder is created before the shell is called.
  EXPECT_EQ(error_of([&] {
              install_windows(recognise_installer(test::bytes_of("MZ")), settings, true, shell, process,
                              temp.path() / "missing");
            }),
            "failed to create temporary directory");
}

TEST(Installer, OnLinuxSwapsTheProgramFromTheArchive) {
  test::TempDir dir;
  const auto program = dir.path() / "dunvelo-staff";
  std::ofstream(program) << "old version";
  // The program is found by its file name inside a folder of the archive, and the entry before it
  // is ignored.
  install_linux(test::make_zip({{"notes.txt", "n"}, {"dunvelo-staff-1.0.1/dunvelo-staff", "new version"}}), program);
  EXPECT_EQ(test::read_text(program), "new version");
  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The old file was created through a stream, which sets no execute bit, so the bit has to come
  // from the install.
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // nothing left behind
}

TEST(Installer, OnLinuxKeepsTheOldProgramWhenAStepFails) {
  test::TempDir dir;
  const auto program = dir.path() / "dunvelo-staff";
  std::ofstream(program) << "old version";
  // An archive that reads well but lacks the program, then bytes that are no archive at all. Both
  // must fail without touching the old file.
  EXPECT_EQ(error_of([&] {
              install_linux(test::make_zip({{"other-program", "x"}}), program);
            }),
            "binary for the current target not found in the archive");
  EXPECT_TRUE(error_of([&] {
                install_linux(test::bytes_of("not a zip"), program);
              }).starts_with("the update archive could not be read"));
  // The archive is good, but the target folder does not exist. The new version is written beside
  // the program first, so that step fails and the system's reason ends the message.
  EXPECT_EQ(error_of([&] {
              install_linux(test::make_zip({{"dunvelo-staff", "new"}}), dir.path() / "gone" / "dunvelo-staff");
            }),
            "could not write the new version beside " + (dir.path() / "gone" / "dunvelo-staff").string() +
                ": No such file or directory");
  EXPECT_EQ(test::read_text(program), "old version");
  // One entry means that no partly written file stays beside the program.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Installer, TakesOnlyPlainFilesNamedInsideTheArchive) {
  // Unix modes as a zip entry can carry them: the upper bits mark a symbolic link or a regular
  // file, the lower ones are the permissions.
  constexpr std::uint32_t kLink = 0120777, kFile = 0100755;
  test::TempDir dir;
  const auto program = dir.path() / "dunvelo-staff";
  std::ofstream(program) << "old version";
  const struct {
    const char* what;
    std::vector<test::ZipEntry> entries;
  } refused[] = {
      {"a symbolic link", {{"dunvelo-staff", "/bin/sh", kLink}}},
      {"a climbing name", {{"../dunvelo-staff", "x", kFile}}},
      {"a name climbing out of a folder", {{"pkg/../../dunvelo-staff", "x"}}},
      {"an absolute name", {{"/dunvelo-staff", "x"}}},
  };
  // The last part of each name is the right one, so the link mode or the path is what disqualifies
  // the entry. A refused entry counts as absent, which is why the message is the one for a missing
  // program.
  for (const auto& c : refused)
    EXPECT_EQ(error_of([&] { install_linux(test::make_zip(c.entries), program); }),
              "binary for the current target not found in the archive")
        << c.what;
  EXPECT_EQ(test::read_text(program), "old version");
  // The same rule holds when looking for a Windows installer: a link named setup.exe is not one.
  EXPECT_EQ(error_of([] {
              recognise_installer(test::make_zip({{"setup.exe", "C:/Windows/x.exe", kLink}}));
            }),
            "binary for the current target not found in the archive");

  // A refused entry does not end the search: the link is skipped and the regular file after it is
  // installed.
  install_linux(test::make_zip({{"dunvelo-staff", "/bin/sh", kLink}, {"pkg/dunvelo-staff", "new", kFile}}), program);
  EXPECT_EQ(test::read_text(program), "new");
}

// The archive's word for an entry's size, in its local and central headers,
// changed to `size`: the data stays what it was.
std::vector<std::uint8_t> claiming_size(std::vector<std::uint8_t> zip, std::uint32_t size) {
  // Overwrites the four size bytes at `offset` from the first match of `signature`, so it suits an
  // archive with a single entry. A failed ASSERT leaves just this lambda.
  const auto patch = [&](std::string_view signature, std::size_t offset) {
    const auto at = std::search(zip.begin(), zip.end(), signature.begin(), signature.end());
    ASSERT_NE(at, zip.end());
    // Zip headers store numbers with the lowest byte first: 101 is written as 65 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
      at[static_cast<std::ptrdiff_t>(offset) + i] = static_cast<std::uint8_t>(size >> (8 * i));
  };
  // The uncompressed size is 22 bytes into the local header and 24 bytes into the central one.
  // Both are changed so that the two headers agree.
  patch(std::string_view("PK\x03\x04", 4), 22);
  patch(std::string_view("PK\x01\x02", 4), 24);
  return zip;
}

TEST(Installer, ReadsAnEntryAsItInflatesNotAsTheArchiveClaims) {
  // The entry really holds 100 bytes, and the claims of 101 and 99 miss that by one on either
  // side.
  const auto zip = test::make_zip({{"dunvelo-staff", std::string(100, 'x')}});
  const struct {
    const char* what;
    std::uint32_t claimed;
    std::string error;
  } cases[] = {
      // Found by fuzzing: the claimed size was allocated before a byte was read.
      {"four gigabytes claimed", 0xFFFFFF00u, "the update archive could not be read: entry dunvelo-staff is too large"},
      {"more than it holds", 101, "the update archive could not be read: damaged entry dunvelo-staff"},
      {"less than it holds", 99, "the update archive could not be read: damaged entry dunvelo-staff"},
  };
  for (const auto& c : cases) {
    const auto archive = claiming_size(zip, c.claimed);
    // The predicate accepts any name, so the size is the sole reason for a refusal. The huge claim
    // is refused as too large, and the near misses as damage.
    EXPECT_EQ(error_of([&] { (void)find_in_zip(archive, [](const std::string&) { return true; }); }), c.error)
        << c.what;
  }
  // The true size goes through the same patching and is read, so the failures above come from the
  // claimed values and not from the patching.
  EXPECT_EQ(find_in_zip(claiming_size(zip, 100), [](const std::string&) { return true; })->bytes.size(), 100u);
}

// The whole cycle through the bridge, as the console drives it.
TEST(UpdateCommands, CheckDownloadInstallAndRestartIntoTheNewVersion) {
  test::SigningKey key;
  test::TempDir dir;
  auto config = config::build_host_config();
  config.update.endpoints = {kEndpoint};
  config.update.public_key = key.public_key();
  test::TestHost host(config);
  // The folder has to be writable, because a program in a folder that cannot be written is offered
  // no update.
  host.process.executable = dir.path() / "dunvelo-staff";
  std::ofstream(host.process.executable) << "1.0.0";

  const auto package = test::make_zip({{"dunvelo-staff", "1.0.1"}});
  const std::string package_text(package.begin(), package.end());
  // The manifest says v1.0.1 and the signed comment 1.0.1, which must count as the same version.
  // It has no pub_date, so the record below must have no date.
  const json manifest = {
      {"version", "v1.0.1"},
      {"notes", "Faster lists"},
      {"platforms", {{"linux-x86_64", {{"url", kPackage}, {"signature", key.sign(package_text, "version:1.0.1")}}}}}};
  host.http.answers[kEndpoint] = {200, manifest.dump()};
  host.http.answers[kPackage] = {200, package_text};

  const auto check = host.call("update_check");
  ASSERT_TRUE(check.contains("ok")) << check;
  const auto& record = check["ok"];
  EXPECT_EQ(record["currentVersion"], "1.0.0");
  EXPECT_EQ(record["version"], "1.0.1");
  EXPECT_EQ(record["body"], "Faster lists");
  EXPECT_FALSE(record.contains("date"));
  // The raw manifest is passed on as received, still with "v1.0.1", while `version` above has lost
  // the "v".
  EXPECT_EQ(record["rawJson"], manifest);

  // 9 is the callback id under which the page receives the progress events, and `rid` names the
  // update that the check found.
  const auto downloaded = host.call("update_download", {{"onEvent", 9}, {"rid", record["rid"]}});
  ASSERT_TRUE(downloaded.contains("ok")) << downloaded;
  ASSERT_FALSE(host.scripts.empty());
  // The JSON library sorts object keys, so "data" comes before "event" in the text.
  EXPECT_TRUE(host.scripts.front().starts_with("window.HostBridge.deliver(9, {\"data\":{\"contentLength\":"));
  EXPECT_EQ(host.scripts.back(), "window.HostBridge.deliver(9, {\"event\":\"Finished\"});");

  // Install needs both ids: the update from the check and the bytes from the download.
  host.call("update_install", {{"updateRid", record["rid"]}, {"bytesRid", downloaded["ok"]}});
  // The file now holds the content of the archive's entry. The fake process counts the restart
  // instead of ending the test.
  EXPECT_EQ(test::read_text(host.process.executable), "1.0.1");
  EXPECT_EQ(host.process.restarts, 1);
}

TEST(UpdateCommands, AProgramWhoseFolderCannotBeWrittenIsOfferedNoUpdate) {
  auto config = config::build_host_config();
  config.update.endpoints = {kEndpoint};
  test::TestHost host(config);
  host.process.executable = "/nonexistent-dunvelo-folder/dunvelo-staff";
  // This body is no manifest, so asking the endpoint would lead to an error instead of the null
  // expected below.
  host.http.answers[kEndpoint] = {200, "not even asked"};
  // The command succeeds with null, the same answer as when there is no update.
  EXPECT_EQ(host.call("update_check"), json({{"ok", nullptr}}));
  EXPECT_TRUE(host.http.requests.empty());
}

TEST(UpdateCommands, ANoUpdateAnswerAndAFailedDownloadLeaveNothingBehind) {
  auto config = config::build_host_config();
  config.update.endpoints = {kEndpoint};
  test::TestHost host(config);
  test::TempDir dir;
  host.process.executable = dir.path() / "dunvelo-staff";
  host.http.answers[kEndpoint] = {204, ""};
  EXPECT_EQ(host.call("update_check"), json({{"ok", nullptr}}));
  EXPECT_EQ(host.http.requests.size(), 1u);
  // The check found nothing and so must not have stored a resource, not even under id 1.
  EXPECT_EQ(host.call("update_download", {{"onEvent", 1}, {"rid", 1}}),
            json({{"error", "no update with resource id 1"}}));
  EXPECT_EQ(host.call("update_install", {{"updateRid", 1}, {"bytesRid", 2}}),
            json({{"error", "no downloaded update with these resource ids"}}));
  // A refused install must not restart the program.
  EXPECT_EQ(host.process.restarts, 0);
}

}  // namespace
}  // namespace dv::update
