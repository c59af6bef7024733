// The data fuzzer: mutates every data file found under assets/ and feeds it, in process, to the
// loader that reads it in the game. Each input must end in a clean load or in an error that names
// the mutated file; a crash, a hang or an error that does not say which file is a failure.
//
//   data_fuzz [--inputs N] [--seed S] [--start I] [--jobs J] [--timeout SECONDS]
//             [--assets DIR] [--only TEXT] [--verbose]
//
// Input I of seed S is always the same file with the same mutation, so `--start I --inputs 1`
// replays one input. Each worker mutates its own copy of the assets folder; a crash leaves that
// copy behind with the mutated file in place and "current.txt" saying which input it was.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_registry.h"
#include "platform/anim/anim_data.h"
#include "platform/audio/synth.h"
#include "platform/core/text_file.h"
#include "platform/core/world.h"
#include "platform/data/json_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "platform/input/player_input.h"
#include "platform/locale/localisation_service.h"
#include "platform/render/material.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Runs a loop of mutate, load and judge over the JSON files of an assets folder. The main function
// collects the sorted file list, maps the shared counters and runs one worker in its own process
// or several in forked children. A worker takes every input number of its stripe, derives a
// generator from seed and number, mutates one file, writes it into its private copy, calls the
// matching loader, sorts the error lines into an outcome and puts the file back. The crash note
// has to be filled before the loader runs, because the signal handlers can only print it. An input
// number picks its file from the filtered list, so it means the same input only with the same
// files and the same filter.
struct Options {
  long inputs = 1000;
  uint64_t seed = 1;
  long start = 0;
  int jobs = 1;
  int timeout = 30;
  std::string assets = std::string(KA_SOURCE_DIR) + "/assets";
  std::string only;
  bool verbose = false;
};

/// Counters shared by the workers (anonymous shared memory).
struct Totals {
  // The array has a fixed size because the shared block is mapped once, before the forks. Indexes
  // wrap at this size, so in a longer file list several files would share a slot.
  static constexpr size_t kFiles = 4096;
  // Counted after the loader has returned, so an input that crashes or hangs appears in none of
  // them.
  std::atomic<long> inputs{0}, loaded{0}, named{0}, unnamed{0};
  std::atomic<long> badByFile[kFiles] = {};  ///< unnamed errors and faults per data file
};

// Loaded means no error line at all, Named that each line passed the checks, Unnamed that at least
// one did not.
enum class Outcome { Loaded, Named, Unnamed };

// --- mutations ---

struct Rng {
  // The standard fixes this engine's output for a given seed, and the helpers below use plain
  // remainders instead of library distributions, whose results may differ between implementations.
  // Replaying an input depends on both.
  std::mt19937_64 g;
  explicit Rng(uint64_t s) : g(s) {}
  // Gives 0 to n - 1, and 0 for n = 0 without a draw, so a caller must still check that a list has
  // elements before it indexes.
  size_t Below(size_t n) { return n ? static_cast<size_t>(g() % n) : 0; }
  bool Chance(int inHundred) { return static_cast<int>(g() % 100) < inHundred; }
};

// Kept as text so that they can be spliced into a file unchanged. They sit on different sides of
// type limits: 1e39 is too large for a float but fits a double, 1e400 fits neither, and 2147483648
// is one more than a signed 32-bit integer holds.
const char* const kNumbers[] = {"1e39",
                                "-1e39",
                                "1e300",
                                "1e400",
                                "-1e400",
                                "1e30",
                                "-1e30",
                                "1e-45",
                                "-0.0",
                                "2147483648",
                                "-2147483649",
                                "4294967301",
                                "9223372036854775808",
                                "18446744073709551616",
                                "-9223372036854775809",
                                "1e10",
                                "0",
                                "2147483647",
                                "-2147483648",
                                "100000",
                                "65535",
                                "-1",
                                "3.4e38",
                                "3.5e38",
                                "NaN",
                                "Infinity"};

// Builds the text with loops, so the depth costs no stack here. Nested(2, false) gives [[1]], and
// Nested(1, true) gives one object whose children list holds an empty object.
std::string Nested(size_t depth, bool objects) {
  std::string s;
  s.reserve(depth * 16);
  for (size_t i = 0; i < depth; ++i) s += objects ? "{\"name\":\"n\",\"children\":[" : "[";
  s += objects ? "{}" : "1";
  for (size_t i = 0; i < depth; ++i) s += objects ? "]}" : "]";
  return s;
}

/// Every value of a document, parents before children.
void CollectValues(Json& root, std::vector<Json*>& out) {
  // An explicit stack replaces recursion, so a deep document cannot exhaust the call stack. The
  // root is always in the result, which is therefore never empty. The pointers lead into the
  // document and are valid only until a value above them is replaced.
  std::vector<Json*> stack{&root};
  while (!stack.empty()) {
    Json* j = stack.back();
    stack.pop_back();
    out.push_back(j);
    if (j->is_object() || j->is_array())
      for (auto& c : *j) stack.push_back(&c);
  }
}

// Cuts the five characters of ".json", so the path must end in them; DataFiles lets no other file
// through. A path outside templates/ keeps its folder.
std::string TemplateNameOf(const std::string& rel) {
  // "templates/fighter.json" → "fighter"; "characters/ninja.json" → "characters/ninja".
  std::string stem = rel.substr(0, rel.size() - 5);
  if (stem.rfind("templates/", 0) == 0) return stem.substr(10);
  return stem;
}

struct Mutated {
  std::string text;
  std::string how;
};

/// One mutation of `text`; `templates` are the template names a cycle may run through.
Mutated Mutate(const std::string& text, const std::string& rel,
               const std::vector<std::string>& templates, Rng& rng) {
  Mutated m{text, ""};
  // Kinds 0 to 2 edit the text, 3 to 11 edit the parsed document and 12 combines two mutations.
  // Kind 2 goes on to the parsed edits when the text has no number to replace.
  const int kind = static_cast<int>(rng.Below(13));
  // Byte-level damage needs no parse.
  if (kind == 0) {
    // The cut may fall anywhere from 0, an empty file, to the full length, which leaves the text
    // as it was.
    size_t cut = rng.Below(text.size() + 1);
    m.text = text.substr(0, cut);
    m.how = "truncated at byte " + std::to_string(cut);
    return m;
  }
  if (kind == 1) {
    int flips = 1 + static_cast<int>(rng.Below(8));
    // The right side of an assignment is evaluated first since C++17, so the new byte is drawn
    // before its position and the sequence stays repeatable. Two draws may hit the same position.
    for (int i = 0; i < flips && !m.text.empty(); ++i)
      m.text[rng.Below(m.text.size())] = static_cast<char>(rng.Below(256));
    m.how = std::to_string(flips) + " bytes flipped";
    return m;
  }
  if (kind == 2) {
    // A number token replaced by an extreme one, in the text (JSON cannot hold 1e400 or NaN).
    std::vector<size_t> starts;
    // A number begins at a digit or minus sign that opens the text or follows a space, bracket,
    // comma or colon. In "[12.5, 3]" the 1 and the 3 qualify, but the 2 does not, as a digit
    // precedes it.
    for (size_t i = 0; i < text.size(); ++i)
      if ((std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-') &&
          (i == 0 || std::strchr(" [,:", text[i - 1])))
        starts.push_back(i);
    if (!starts.empty()) {
      // b moves past the whole token, so 12.5 is replaced as one piece and not digit by digit.
      size_t a = starts[rng.Below(starts.size())], b = a;
      while (b < text.size() && std::strchr("0123456789+-.eE", text[b])) ++b;
      const char* n = kNumbers[rng.Below(std::size(kNumbers))];
      m.text = text.substr(0, a) + n + text.substr(b);
      m.how = "number at byte " + std::to_string(a) + " → " + n;
      return m;
    }
  }
  Json doc;
  std::string why;
  // Also reached from the combined mutation, whose second round may receive text that the first
  // round has already broken.
  if (!ka::json_file::Parse(text, doc, why)) {
    m.text = text + "}";
    m.how = "unparsable original, closing brace appended";
    return m;
  }
  std::vector<Json*> values;
  CollectValues(doc, values);
  // The root is among the candidates, so the whole document can turn into a single scalar or list.
  Json* target = values[rng.Below(values.size())];
  std::vector<Json*> objects;
  for (Json* v : values)
    if (v->is_object()) objects.push_back(v);
  std::string raw;  // text spliced in place of a marker, for values JSON cannot express
  switch (kind) {
    case 2:
    case 3: {
      static const Json kSwaps[] = {nullptr,       true,           0,   -1,           "x",
                                    Json::array(), Json::object(), 1.5, 4294967301LL, -2147483649LL,
                                    "@nothing",    "./x"};
      *target = kSwaps[rng.Below(std::size(kSwaps))];
      m.how = "a value replaced by another type";
      break;
    }
    case 4: {
      raw = kNumbers[rng.Below(std::size(kNumbers))];
      *target = "\x01RAW\x01";
      m.how = "a value replaced by " + raw;
      break;
    }
    case 5: {
      static const size_t kDepths[] = {50, 99, 100, 101, 1000, 100000};
      // Object nesting is used only up to 1000 levels, at 26 bytes a level; the deepest case is
      // always arrays, 200001 bytes of text.
      size_t d = kDepths[rng.Below(std::size(kDepths))];
      bool asObjects = rng.Chance(50) && d <= 1000;
      raw = Nested(d, asObjects);
      *target = "\x01RAW\x01";
      m.how = std::string("a value nested ") + std::to_string(d) +
              (asObjects ? " objects deep" : " arrays deep");
      break;
    }
    case 6: {
      // Either 1048576 bytes or 300. Half of these strings are then filled with values from 1 to
      // 255, which leaves out the zero byte.
      size_t n = rng.Chance(50) ? 1u << 20 : 300;
      std::string s(n, 'A');
      if (rng.Chance(50))
        for (auto& c : s) c = static_cast<char>(1 + rng.Below(255));
      // Keep the text valid JSON: the dump escapes control bytes and replaces bad UTF-8.
      if (!objects.empty() && rng.Chance(40)) {
        Json* o = objects[rng.Below(objects.size())];
        (*o)[s] = 1;
        m.how = "a key of " + std::to_string(n) + " bytes added";
      } else {
        *target = s;
        m.how = "a string of " + std::to_string(n) + " bytes";
      }
      break;
    }
    case 7: {
      // A template that includes itself or another template, as a child or as a reference.
      std::string self = TemplateNameOf(rel);
      // With no templates in the filtered list, the file's own name is the only choice.
      std::string other = templates.empty() ? self : templates[rng.Below(templates.size())];
      std::string name = rng.Chance(50) ? self : other;
      // The doubled braces make an object with the single key "template", not a list of two
      // strings.
      Json ref = {{"template", name}};
      if (!objects.empty()) {
        Json* o = objects[rng.Below(objects.size())];
        std::vector<std::string> fields;
        for (auto it = o->begin(); it != o->end(); ++it)
          if (it.key() != "type") fields.push_back(it.key());
        // An object with a type gets the reference in one of its other fields. Any other object
        // gets it as its sole child, replacing a children list it had, or as its own template.
        if (o->contains("type") && !fields.empty())
          (*o)[fields[rng.Below(fields.size())]] = ref;  // a component field
        else if (rng.Chance(50))
          (*o)["children"] = Json::array({ref});
        else
          (*o)["template"] = name;
      }
      m.how = "a template reference to \"" + name + "\"";
      break;
    }
    case 8: {
      // Duplicate ids, and a key spelled twice in the text.
      std::vector<Json*> withId;
      for (Json* o : objects)
        if (o->contains("id") || o->contains("name")) withId.push_back(o);
      // The second object takes the first one's id. If the first has only a name, both receive
      // "dup".
      if (withId.size() >= 1) {
        Json* a = withId[rng.Below(withId.size())];
        Json* b = objects[rng.Below(objects.size())];
        (*b)["id"] = a->contains("id") ? (*a)["id"] : Json("dup");
        (*a)["id"] = (*b)["id"];
      }
      m.how = "an id used twice";
      break;
    }
    case 9: {
      if (!objects.empty()) {
        Json* o = objects[rng.Below(objects.size())];
        if (!o->empty()) {
          // The description is composed before the erase, which invalidates the iterator that
          // supplies the key.
          auto it = o->begin();
          std::advance(it, static_cast<long>(rng.Below(o->size())));
          m.how = "key \"" + it.key() + "\" removed";
          o->erase(it);
        }
      }
      break;
    }
    case 10: {
      // Half of the draws go straight to the root, so keys at the top level are tried often even
      // in a large document. The root may be a list, hence the check before the key is added.
      Json* o = objects.empty() || rng.Chance(50) ? &doc : objects[rng.Below(objects.size())];
      if (o->is_object()) (*o)["Unexpected"] = 1;
      m.how = "an unknown key added";
      break;
    }
    case 11: {
      if (target->is_number()) {
        static const double kFactors[] = {-1, 0, 1e6, 1e-6, 1e12, -1e12};
        // The product is stored as a double, so a whole number such as 3 comes back as 3000000.0
        // when scaled by 1e6.
        double f = kFactors[rng.Below(std::size(kFactors))];
        *target = target->get<double>() * f;
        m.how = "a number scaled by " + std::to_string(f);
      } else if (target->is_array() && !target->empty()) {
        target->erase(target->begin() + static_cast<long>(rng.Below(target->size())));
        m.how = "an element removed";
      } else {
        *target = Json::array({*target, *target});
        m.how = "a value doubled into a list";
      }
      break;
    }
    default: {
      // Several mutations at once.
      Mutated a = Mutate(text, rel, templates, rng);
      Mutated b = Mutate(a.text, rel, templates, rng);
      b.how = a.how + "; " + b.how;
      return b;
    }
  }
  // Written with one-space indentation or all on one line. The replace handler matters for the
  // random strings above: with the default handler, invalid UTF-8 would make the dump throw.
  m.text = doc.dump(rng.Chance(50) ? 1 : -1, ' ', false, Json::error_handler_t::replace);
  if (!raw.empty()) {
    const std::string marker = "\"\\u0001RAW\\u0001\"";
    size_t at = m.text.find(marker);
    if (at != std::string::npos)
      m.text = m.text.substr(0, at) + raw + m.text.substr(at + marker.size());
  }
  return m;
}

// --- loaders ---

std::shared_ptr<ka::Registry> GameRegistry() {
  // Built on the first call and shared by the worlds of this process; a static local is
  // initialised once. Forked workers each build their own.
  static std::shared_ptr<ka::Registry> r = [] {
    auto reg = std::make_shared<ka::Registry>();
    ka::RegisterEngineTypes(*reg);
    ka::RegisterAllTypes(*reg);
    return reg;
  }();
  return r;
}

std::unique_ptr<ka::World> MakeWorld(const std::string& assets) {
  ka::WorldOptions o;
  o.assetsDir = assets;
  o.registry = GameRegistry();
  o.logToStderr = false;
  auto w = std::make_unique<ka::World>(o);
  // Captured lines are how RunLoader gets at problems that a loader logs instead of returning.
  w->log().SetCapture(true);
  return w;
}

/// Runs the game's reader of `rel` on the copy in `assets`; `errors` gets every error line.
void RunLoader(const std::string& assets, const std::string& rel, const std::string& text,
               std::vector<std::string>& errors) {
  // Some loaders read the mutated file from the copy on disk and others receive the same text
  // directly, so the caller must have written the file before this runs.
  const std::string path = assets + "/" + rel;
  const std::string stem = fs::path(rel).stem().string();
  auto logged = [&](ka::World& w) {
    for (auto& l : w.log().captured()) errors.push_back(l);
  };
  // The order of the tests matters: the index has to be matched before the general scenes/ prefix,
  // and anim/avatars/ before anim/.
  if (rel == "scenes/index.json") {
    auto w = MakeWorld(assets);
    (void)w->scenes().buildOrder();
    logged(*w);
  } else if (rel.rfind("scenes/", 0) == 0) {
    auto w = MakeWorld(assets);
    ka::LoadResult r = w->scenes().LoadNow(stem);
    if (!r.ok) {
      errors.push_back(r.error);
      // A refused file loads nothing: objects left behind are a fault of their own.
      if (w->liveObjectCount() != 0) errors.push_back("FAULT: a refused scene left objects behind");
    } else {
      // A few frames let the loaded objects start and update, so a value that loads but breaks
      // later is caught too. The log is not read in this branch; only a crash or a hang counts
      // here.
      for (int i = 0; i < 3; ++i) w->Step(1.0f / 60.0f);
    }
  } else if (rel.rfind("templates/", 0) == 0 || rel.rfind("characters/", 0) == 0) {
    auto w = MakeWorld(assets);
    std::string error;
    // The template is resolved first to obtain its error text, and only a usable one is spawned
    // and stepped.
    ka::SceneObject* asset = w->scenes().TemplateAsset(TemplateNameOf(rel), "", error);
    if (!asset) {
      errors.push_back(error);
    } else {
      (void)w->scenes().Spawn(TemplateNameOf(rel), {0, 1, 0}, {});
      for (int i = 0; i < 3; ++i) w->Step(1.0f / 60.0f);
    }
  } else if (rel.rfind("anim/avatars/", 0) == 0) {
    ka::AvatarLoad a = ka::ParseAvatar(text, path, stem);
    if (!a.avatar) errors.push_back(a.error);
  } else if (rel.rfind("anim/", 0) == 0) {
    ka::ControllerLoad c = ka::ParseController(text, path, stem, *GameRegistry());
    if (!c.controller) errors.push_back(c.error);
  } else if (rel.rfind("sounds/", 0) == 0) {
    ka::RecipeLoad r = ka::ParseRecipes(text, path);
    for (auto& p : r.problems) errors.push_back(p);
  } else if (rel.rfind("locale/", 0) == 0) {
    ka::TranslationLoad t = ka::LoadTranslations(assets + "/locale");
    for (auto& p : t.problems) errors.push_back(p);
  } else if (rel == "materials.json") {
    ka::MaterialLibrary lib;
    std::string error;
    if (!lib.LoadText(text, path, error)) errors.push_back(error);
  } else if (rel == "input_bindings.json") {
    ka::InputBindings b;
    std::string error;
    if (!ka::ParseInputBindings(text, path, b, error)) errors.push_back(error);
  } else if (rel == "physics.json") {
    // The layer table is read when a world starts; a level then uses it.
    auto w = MakeWorld(assets);
    ka::LoadResult r = w->scenes().LoadNow("test_arena");
    if (!r.ok) errors.push_back(r.error);
    // Copied before the steps, so only lines logged while the world and level were set up are
    // judged.
    logged(*w);
    for (int i = 0; r.ok && i < 3; ++i) w->Step(1.0f / 60.0f);
  } else {
    // A data file no loader claims yet: at least the common reader must survive it.
    Json doc;
    std::string why;
    if (!ka::json_file::Parse(text, doc, why)) errors.push_back(path + ": " + why);
  }
}

// --- the run ---

char gCrashNote[1024];

// Uses only calls allowed in a signal handler, which is why the note is formatted in advance.
// Restoring the default action and raising the signal again makes the process die from that same
// signal, so the parent sees the true cause.
void OnFatal(int sig) {
  ssize_t n = write(2, gCrashNote, std::strlen(gCrashNote));
  (void)n;
  signal(sig, SIG_DFL);
  raise(sig);
}

// Leaves through _exit, which runs no destructors or exit handlers, so the work folder stays.
// Status 4 stands for a hang.
void OnAlarm(int) {
  const char* msg = "\ndata_fuzz: HANG (no result within the time limit)\n";
  ssize_t n = write(2, msg, std::strlen(msg));
  n = write(2, gCrashNote, std::strlen(gCrashNote));
  (void)n;
  _exit(4);
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and advances i past it, or gives null at the end. It is called
    // only after a known option has matched, so an unknown word never swallows its neighbour.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--verbose") {
      o.verbose = true;
    } else if ((a == "--inputs" || a == "--seed" || a == "--start" || a == "--jobs" ||
                a == "--timeout" || a == "--assets" || a == "--only") &&
               (v = next())) {
      if (a == "--inputs") o.inputs = std::atol(v);
      if (a == "--seed") o.seed = std::strtoull(v, nullptr, 10);
      if (a == "--start") o.start = std::atol(v);
      // At least one, because the worker advances by the number of jobs and would never finish
      // with a step of 0.
      if (a == "--jobs") o.jobs = std::max(1, std::atoi(v));
      // At least one second, since alarm(0) means no alarm at all.
      if (a == "--timeout") o.timeout = std::max(1, std::atoi(v));
      if (a == "--assets") o.assets = v;
      if (a == "--only") o.only = v;
    } else {
      std::cerr << "usage: data_fuzz [--inputs N] [--seed S] [--start I] [--jobs J] "
                   "[--timeout SECONDS] [--assets DIR] [--only TEXT] [--verbose]\n";
      return false;
    }
  }
  return true;
}

/// The data files of the assets folder, found by walking it (files added later are fuzzed too).
std::vector<std::string> DataFiles(const std::string& assets, const std::string& only) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(assets)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), assets).string();
    if (only.empty() || rel.find(only) != std::string::npos) out.push_back(rel);
  }
  // Directory iteration has no defined order. Sorting ties each input number to the same file on
  // every run.
  std::sort(out.begin(), out.end());
  return out;
}

int Worker(const Options& o, int job, const std::vector<std::string>& files, Totals& totals) {
  // A writable array, because mkdtemp puts the final name in place of the X characters.
  char tmpl[] = "/tmp/ka_data_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("data_fuzz: mkdtemp");
    return 2;
  }
  const std::string work = tmpl;
  const std::string assets = work + "/assets";
  // The whole folder is copied, since a scene or template may draw on other files, and workers
  // must not see each other's damage.
  fs::copy(o.assets, assets, fs::copy_options::recursive);
  std::map<std::string, std::string> originals;
  std::vector<std::string> templates;
  for (auto& rel : files) {
    originals[rel] = ka::ReadTextFile(o.assets + "/" + rel).value_or("");
    if (rel.rfind("templates/", 0) == 0 || rel.rfind("characters/", 0) == 0)
      templates.push_back(TemplateNameOf(rel));
  }
  int failures = 0;
  // Stripes the inputs: from start 0 with 3 jobs, job 1 takes 1, 4, 7 and so on, so no input is
  // run twice.
  for (long i = o.start + job; i < o.start + o.inputs; i += o.jobs) {
    const std::string& rel = files[static_cast<size_t>(i) % files.size()];
    // Spreads the seeds far apart. With a plain sum, seed 1 input 2 and seed 2 input 1 would get
    // the same generator.
    Rng rng(o.seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i));
    Mutated m = Mutate(originals[rel], rel, templates, rng);
    // Filled before the loader starts. An overlong description is cut to the buffer and still ends
    // in a zero, which the handlers' strlen needs.
    std::snprintf(gCrashNote, sizeof gCrashNote,
                  "data_fuzz: input %ld (seed %llu) on %s: %s\n  replay: data_fuzz --seed %llu "
                  "--start %ld --inputs 1; the mutated file is in %s\n",
                  i, static_cast<unsigned long long>(o.seed), rel.c_str(), m.how.c_str(),
                  static_cast<unsigned long long>(o.seed), i, assets.c_str());
    {
      std::ofstream(work + "/current.txt") << gCrashNote;
      // The stream is a temporary, closed at the end of the statement, so the full text is in the
      // file before the loader opens it.
      std::ofstream(assets + "/" + rel, std::ios::binary | std::ios::trunc) << m.text;
    }
    // The limit covers one loader call; alarm(0) afterwards stops it from firing during the
    // bookkeeping.
    alarm(static_cast<unsigned>(o.timeout));
    std::vector<std::string> errors;
    RunLoader(assets, rel, m.text, errors);
    alarm(0);
    Outcome out = Outcome::Loaded;
    std::string bad;
    const std::string name = fs::path(rel).filename().string();
    for (auto& e : errors) {
      // Lines that only report, such as a read-only store or a texture fallback, name no file;
      // an error line of a loader names the mutated file.
      bool names = e.find(rel) != std::string::npos || e.find(name) != std::string::npos;
      // The layer table changes what other files mean: a level may then be the file at fault.
      if (rel == "physics.json") names = names || e.find(assets + "/") != std::string::npos;
      bool oneLine = e.find('\n') == std::string::npos && e.size() < 2000;
      // A fault counts as bad even if its text happens to contain the file's name.
      if (e.rfind("FAULT: ", 0) == 0) names = false;
      // Only Loaded moves up to Named, so once a line has set Unnamed, later good lines cannot
      // hide it.
      if (out == Outcome::Loaded) out = Outcome::Named;
      if (!names || !oneLine) {
        out = Outcome::Unnamed;
        bad = e.substr(0, 300);
      }
    }
    ++totals.inputs;
    if (out == Outcome::Loaded) ++totals.loaded;
    if (out == Outcome::Named) ++totals.named;
    if (out == Outcome::Unnamed) {
      ++totals.unnamed;
      ++totals.badByFile[static_cast<size_t>(i) % files.size() % Totals::kFiles];
      // Every failure is counted, but each worker prints only its first 20.
      if (++failures <= 20)
        std::cerr << "data_fuzz: an error line that does not name the file, is not one short "
                     "line, or a fault:\n  "
                  << bad << "\n  " << gCrashNote;
    }
    if (o.verbose)
      std::cerr << i << " " << rel << " [" << m.how.substr(0, 80) << "] "
                << (errors.empty() ? "loaded" : errors.front().substr(0, 160)) << "\n";
    // Restores the file, so the next input meets exactly one damaged file.
    std::ofstream(assets + "/" + rel, std::ios::binary | std::ios::trunc) << originals[rel];
  }
  std::error_code ec;
  // Runs after ordinary failures as well, but not after a crash or hang, which ends the process
  // earlier. The error code overload keeps a failed cleanup from throwing.
  fs::remove_all(work, ec);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  std::vector<std::string> files = DataFiles(o.assets, o.only);
  if (files.empty()) {
    std::cerr << "data_fuzz: no data files under " << o.assets << "\n";
    return 2;
  }
  // Installed before the forks, because children inherit the handlers.
  signal(SIGSEGV, OnFatal);
  signal(SIGABRT, OnFatal);
  signal(SIGFPE, OnFatal);
  signal(SIGBUS, OnFatal);
  signal(SIGALRM, OnAlarm);
  // Shared and mapped before the forks; in ordinary memory each child would count in its own copy
  // and the parent would read zeros.
  void* mem =
      mmap(nullptr, sizeof(Totals), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return 2;
  Totals& totals = *new (mem) Totals();
  auto started = std::chrono::steady_clock::now();
  int rc = 0;
  if (o.jobs == 1) {
    rc = Worker(o, 0, files, totals);
  } else {
    std::vector<pid_t> kids;
    for (int j = 0; j < o.jobs; ++j) {
      pid_t pid = fork();
      // The child leaves with _exit, so it does not run the exit handlers or flush the output
      // buffers inherited from the parent.
      if (pid == 0) _exit(Worker(o, j, files, totals));
      kids.push_back(pid);
    }
    for (pid_t pid : kids) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A worker killed by a signal becomes 128 plus its number, for example 139 for signal 11.
      // The first nonzero code is the one kept.
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (code) rc = rc ? rc : code;
    }
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Includes inputs a dead worker never reached: with 1000 inputs and 4 jobs, a worker that dies
  // on its 10th input leaves 241 of its 250 unfinished.
  long crashed = o.inputs - totals.inputs;
  std::printf(
      "data_fuzz: %ld inputs over %zu data files in %.1f s (seed %llu): %ld loaded, %ld refused "
      "with a named error, %ld unnamed errors, %ld not finished (crash or hang)\n",
      totals.inputs.load(), files.size(), secs, static_cast<unsigned long long>(o.seed),
      totals.loaded.load(), totals.named.load(), totals.unnamed.load(), crashed);
  for (size_t f = 0; f < files.size() && f < Totals::kFiles; ++f)
    if (long n = totals.badByFile[f].load())
      std::printf("data_fuzz:   %ld of them on %s\n", n, files[f].c_str());
  // A worker's own code goes first. Status 3 is left for the case where the workers ended with 0
  // but the counter falls short.
  return rc ? (rc == 1 ? 1 : rc) : (crashed ? 3 : 0);
}
