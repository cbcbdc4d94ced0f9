/*
 * Turns the text of a play script into commands and a list of errors without running anything.
 * Each line is trimmed, and blank lines and those starting with # are skipped; the rest go through
 * LineParser, which judges a line by itself, and then FingerCheck, which remembers from line to
 * line which fingers are down. That second check needs the commands in script order. A bad line is
 * recorded and parsing goes on, so one pass reports the errors of the whole script.
 */
#include "host/PlayScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace host {

namespace {

// Runs of whitespace count as one gap. Form feeds and vertical tabs are whitespace here but not in
// trim(), so a line that trim() leaves non-empty can still give no words.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

std::string trim(const std::string& text) {
    // The carriage return is in the set so that scripts with Windows line ends parse the same;
    // getline leaves it at the end of the line.
    const char* blanks = " \t\r\n";
    const size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return "";
    const size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

// Accepts a word only when all of it is one finite number: "1.5" passes, while "1.5s", "nan" and
// "1e999" do not. On failure *out is left as it was.
bool parseNumber(const std::string& word, double* out) {
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

bool parseInteger(const std::string& word, int* out) {
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed, so "010" is ten and "0x10" is refused. The range is checked while the
    // value is still a long, so the narrowing to int below cannot change it.
    const long value = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -1000000 || value > 1000000)
        return false;
    *out = static_cast<int>(value);
    return true;
}

bool isIdentifier(const std::string& word) {
    // The cast matters: isdigit and isalnum are undefined for negative values, which a plain char
    // can hold for bytes outside ASCII.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
        return false;
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// The text after the first `count` words of `line`, trimmed.
std::string restAfterWords(const std::string& line, int count) {
    // Each round skips blanks and then one word, so pos ends just behind the last skipped word.
    // For "expect setting title two  words" and a count of 3 the result is "two  words", with both
    // inner spaces kept, which joining split words would lose. A line with nothing after those
    // words gives an empty string.
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            return "";
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return "";
    }
    return trim(line.substr(pos));
}

// Parses one line and is then thrown away: parse() shortens words_ as it goes, so it is meant to
// run once. After a failure the command may be half filled, and PlayScript::parse() reads error()
// instead. command_.text keeps the whole trimmed line, including a finger suffix that was cut from
// the words.
class LineParser {
  public:
    LineParser(int lineNo, const std::string& text) : words_(splitWords(text)) {
        command_.line = lineNo;
        command_.text = text;
    }

    // Fills the command; false with `error_` set when the line is not a valid command.
    bool parse() {
        // The line is trimmed of spaces, tabs and line ends only; a form feed or vertical tab
        // left alone splits into no word.
        if (words_.empty())
            return fail("no command, only a form feed or vertical tab");
        const std::string verb = words_[0];
        const bool touch =
            verb == "tap" || verb == "drag" || verb == "down" || verb == "move" || verb == "up";
        // Must come before the verbs are told apart: it cuts the finger suffix off, so the word
        // counts below cover only the verb's own arguments. "up finger 2" is down to one word by
        // the time arity(1) looks.
        if (touch && !parseFinger())
            return false;
        if (verb == "wait")
            return parseWait();
        if (verb == "tap")
            return parseTap();
        if (verb == "drag")
            return parseDrag();
        if (verb == "down")
            return parseDown();
        if (verb == "move")
            return parseMove();
        if (verb == "up") {
            command_.kind = ScriptCommand::Kind::Up;
            return arity(1, "up [finger N]");
        }
        if (verb == "key")
            return parseKey();
        if (verb == "background" || verb == "foreground") {
            command_.kind = verb == "background" ? ScriptCommand::Kind::Background
                                                 : ScriptCommand::Kind::Foreground;
            return arity(1, verb);
        }
        if (verb == "shot")
            return parseShot();
        if (verb == "tree") {
            command_.kind = ScriptCommand::Kind::Tree;
            return arity(1, "tree");
        }
        if (verb == "expect")
            return parseExpect();
        return fail("unknown command \"" + verb + "\"");
    }

    const ScriptCommand& command() const { return command_; }
    const std::string& error() const { return error_; }

  private:
    // Returns false so that a check can record its message and leave in one statement.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // The count includes the verb, so "wait 2" has two words. Callers check it before they index
    // into words_.
    bool arity(size_t count, const std::string& usage) {
        if (words_.size() == count)
            return true;
        return fail((words_.size() < count ? "missing arguments, expected: "
                                           : "too many arguments, expected: ") +
                    usage);
    }

    bool seconds(const std::string& word, double* out) {
        // Zero is allowed. *out may be written before the upper limit refuses it, which does no
        // harm because the command is dropped on failure.
        if (!parseNumber(word, out) || *out < 0)
            return fail("\"" + word + "\" is not a number of seconds");
        if (*out > PlayScript::kMaxSeconds)
            return fail("\"" + word + "\" seconds is longer than a script may wait");
        return true;
    }

    bool coordinate(const std::string& word, float* out) {
        double value = 0;
        // The bound is tested as a double, before the value is narrowed. At 1e6 neighbouring
        // floats are 0.0625 apart, so a coordinate keeps at least that precision.
        if (!parseNumber(word, &value) || std::fabs(value) > 1e6)
            return fail("\"" + word + "\" is not a coordinate");
        *out = static_cast<float>(value);
        return true;
    }

    // Takes a closing "finger N" off the words; down, move and up default to finger 1.
    bool parseFinger() {
        const std::string& verb = words_[0];
        if (verb == "down" || verb == "move" || verb == "up")
            command_.finger = 1;
        // The suffix needs a verb, the word "finger" and a number, so at least three words. A last
        // word "finger" is refused whatever stands before it. For "tap 10 20 finger 2" the finger
        // becomes 2 and three words remain; a tap or drag without a suffix keeps the command's
        // initial finger value.
        const size_t n = words_.size();
        if (n >= 2 && words_[n - 1] == "finger")
            return fail("\"finger\" without its number, expected: finger 1 to " +
                        std::to_string(PlayScript::kMaxFinger));
        if (n < 3 || words_[n - 2] != "finger")
            return true;
        int finger = 0;
        if (!parseInteger(words_[n - 1], &finger) || finger < 1 || finger > PlayScript::kMaxFinger)
            return fail("\"" + words_[n - 1] + "\" is not a finger number, expected: 1 to " +
                        std::to_string(PlayScript::kMaxFinger));
        command_.finger = finger;
        words_.resize(n - 2);
        return true;
    }

    bool parseDown() {
        command_.kind = ScriptCommand::Kind::Down;
        // Two words mean a node and three mean a point. Both forms share Kind::Down, and only the
        // node form fills in the name.
        if (words_.size() == 2) {
            command_.name = words_[1];
            return true;
        }
        return arity(3, "down NODE-PATH or down X Y [finger N]") &&
               coordinate(words_[1], &command_.from.x) && coordinate(words_[2], &command_.from.y);
    }

    bool parseMove() {
        command_.kind = ScriptCommand::Kind::Move;
        const std::string usage = "move X Y [SECONDS] [finger N]";
        if (words_.size() < 3)
            return fail("missing arguments, expected: " + usage);
        if (words_.size() > 4)
            return fail("too many arguments, expected: " + usage);
        // The time is optional; without it the command keeps its initial seconds value. Evaluation
        // stops at the first bad word, so the message is about that word.
        return coordinate(words_[1], &command_.to.x) && coordinate(words_[2], &command_.to.y) &&
               (words_.size() == 3 || seconds(words_[3], &command_.seconds));
    }

    bool parseWait() {
        command_.kind = ScriptCommand::Kind::Wait;
        return arity(2, "wait SECONDS") && seconds(words_[1], &command_.seconds);
    }

    bool parseTap() {
        // The word count alone picks the form, so "tap 12" looks for a node named 12 and does not
        // complain about a missing Y.
        if (words_.size() == 2) {
            command_.kind = ScriptCommand::Kind::TapNode;
            command_.name = words_[1];
            return true;
        }
        command_.kind = ScriptCommand::Kind::TapPoint;
        return arity(3, "tap NODE-PATH or tap X Y [finger N]") &&
               coordinate(words_[1], &command_.from.x) && coordinate(words_[2], &command_.from.y);
    }

    bool parseDrag() {
        command_.kind = ScriptCommand::Kind::Drag;
        const std::string usage = "drag X1 Y1 X2 Y2 [X Y ...] SECONDS [finger N]";
        if (words_.size() < 6)
            return fail("missing arguments, expected: " + usage);
        // A verb, whole coordinate pairs and the seconds always add up to an even number of words,
        // so an odd count means an unpaired coordinate.
        if (words_.size() % 2 != 0)
            return fail("a coordinate without its pair, expected: " + usage);
        // The verb and the seconds are not coordinates, hence the 2 taken off. "drag 0 0 50 80 100
        // 0 2" has 8 words and so 3 points: from is (0, 0), to is (100, 0), through holds (50, 80)
        // and the drag takes 2 seconds.
        std::vector<eng::Vec2> points((words_.size() - 2) / 2);
        for (size_t i = 0; i < points.size(); ++i) {
            if (!coordinate(words_[1 + 2 * i], &points[i].x) ||
                !coordinate(words_[2 + 2 * i], &points[i].y))
                return false;
        }
        command_.from = points.front();
        command_.to = points.back();
        // The minimum of six words guarantees two points, so this range is at worst empty, as it
        // is for a straight drag.
        command_.through.assign(points.begin() + 1, points.end() - 1);
        return seconds(words_.back(), &command_.seconds);
    }

    bool parseKey() {
        command_.kind = ScriptCommand::Kind::KeyBack;
        if (!arity(2, "key back"))
            return false;
        if (words_[1] != "back")
            return fail("unknown key \"" + words_[1] + "\", known: back");
        return true;
    }

    bool parseShot() {
        command_.kind = ScriptCommand::Kind::Shot;
        if (!arity(2, "shot NAME"))
            return false;
        // Checked while parsing, so a bad name is reported before the script runs and not when the
        // shot is written.
        if (!PlayScript::isValidShotName(words_[1]))
            return fail("\"" + words_[1] + "\" is not a shot name (letters, digits, _ - .)");
        command_.name = words_[1];
        return true;
    }

    bool parseExpect() {
        if (words_.size() < 2)
            return fail("missing arguments, expected: expect scene|node|setting|java ...");
        const std::string& what = words_[1];
        if (what == "scene") {
            command_.kind = ScriptCommand::Kind::ExpectScene;
            if (!arity(3, "expect scene N"))
                return false;
            // Scene 0 is accepted here, although HostSession records only scenes from 1 up as
            // visited.
            if (!parseInteger(words_[2], &command_.scene) || command_.scene < 0)
                return fail("\"" + words_[2] + "\" is not a scene number");
            return true;
        }
        if (what == "node") {
            command_.kind = ScriptCommand::Kind::ExpectNode;
            if (!arity(4, "expect node NODE-PATH visible|hidden|exists|missing"))
                return false;
            command_.name = words_[2];
            const std::string& state = words_[3];
            if (state == "visible")
                command_.nodeState = ScriptCommand::NodeState::Visible;
            else if (state == "hidden")
                command_.nodeState = ScriptCommand::NodeState::Hidden;
            else if (state == "exists")
                command_.nodeState = ScriptCommand::NodeState::Exists;
            else if (state == "missing")
                command_.nodeState = ScriptCommand::NodeState::Missing;
            else
                return fail("unknown node state \"" + state +
                            "\", known: visible hidden exists missing");
            return true;
        }
        if (what == "setting") {
            command_.kind = ScriptCommand::Kind::ExpectSetting;
            // A minimum and not an exact count, because the value may contain spaces. It is cut
            // from the line's text, not from words_, to keep its inner spacing; at least one word
            // of value is required.
            if (words_.size() < 4)
                return fail("missing arguments, expected: expect setting KEY VALUE");
            command_.name = words_[2];
            command_.value = restAfterWords(command_.text, 3);
            return true;
        }
        if (what == "java") {
            command_.kind = ScriptCommand::Kind::ExpectJava;
            if (!arity(3, "expect java METHOD"))
                return false;
            if (!isIdentifier(words_[2]))
                return fail("\"" + words_[2] + "\" is not a Java method name");
            command_.name = words_[2];
            return true;
        }
        return fail("unknown expectation \"" + what + "\", known: scene node setting java");
    }

    std::vector<std::string> words_;
    ScriptCommand command_;
    std::string error_;
};

// Which fingers are down from line to line, so a script that would press a finger twice or
// lift one that is up is refused before it runs.
class FingerCheck {
  public:
    // Empty when the command may use its finger here; otherwise why not.
    std::string apply(const ScriptCommand& command) {
        using Kind = ScriptCommand::Kind;
        // Looked up once for all cases. The map gives the line on which the finger went down,
        // which the messages quote.
        const int finger = command.finger;
        const auto down = down_.find(finger);
        const std::string name = "finger " + std::to_string(finger);
        switch (command.kind) {
            case Kind::Down:
                // A refused press leaves the map alone, so the finger still counts as held from
                // its first line and a later "up" matches that one.
                if (down != down_.end())
                    return name + " is already down (line " + std::to_string(down->second) + ")";
                down_[finger] = command.line;
                return "";
            case Kind::Move:
            case Kind::Up:
                if (down == down_.end())
                    return name + " is not down";
                // A move needs the finger down but changes nothing; only an up releases it, after
                // which the same finger may go down again.
                if (command.kind == Kind::Up)
                    down_.erase(down);
                return "";
            case Kind::TapNode:
            case Kind::TapPoint:
            case Kind::Drag:
                // Finger 0 stands for a tap or drag that named none, and it cannot clash with a
                // held one. Neither command is entered in the map, so the same finger can be used
                // for several taps in a row.
                if (finger != 0 && down != down_.end())
                    return name + " is down (line " + std::to_string(down->second) +
                           "): a tap or drag needs a finger that is up";
                return "";
            default:
                return "";
        }
    }
    // The fingers still down at the end, with the lines they went down on.
    const std::map<int, int>& stillDown() const { return down_; }

  private:
    std::map<int, int> down_;
};

}  // namespace

// Returns a script even when lines were bad, holding the commands that passed along with the
// errors, so a caller has to look at the errors before playing it.
PlayScript PlayScript::parse(const std::string& text) {
    PlayScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    FingerCheck fingers;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so the numbers in messages match what a text editor
        // shows.
        ++lineNo;
        const std::string line = trim(raw);
        // A # marks a comment only as the first character after trimming; later in a line it is
        // part of a word.
        if (line.empty() || line[0] == '#')
            continue;
        LineParser parser(lineNo, line);
        // A line that fails here does not reach the finger check. If a "down" is malformed, its
        // later "up" is therefore reported as well, since the finger was not recorded as pressed.
        if (!parser.parse()) {
            script.errors_.push_back({lineNo, parser.error()});
            continue;
        }
        const std::string fingerError = fingers.apply(parser.command());
        if (!fingerError.empty()) {
            script.errors_.push_back({lineNo, fingerError});
            continue;
        }
        script.commands_.push_back(parser.command());
    }
    // What is left in the map was pressed and not lifted by the end of the text. The error is
    // placed on the line of the press, where the script needs its change.
    for (const auto& [finger, line] : fingers.stillDown()) {
        script.errors_.push_back(
            {line, "finger " + std::to_string(finger) + " goes down here and never up"});
    }
    std::stable_sort(script.errors_.begin(), script.errors_.end(),
                     [](const ScriptError& a, const ScriptError& b) { return a.line < b.line; });
    return script;
}

// nullopt means the file could not be opened. Mistakes inside a readable script do not fail the
// load; they are in the errors of the returned script.
std::optional<PlayScript> PlayScript::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file puts this stream into a failed state, but its text is still an empty string
    // and gives a script with no commands.
    text << in.rdbuf();
    return parse(text.str());
}

size_t PlayScript::getExpectationCount() const {
    size_t count = 0;
    for (const ScriptCommand& command : commands_)
        count += command.isExpectation() ? 1 : 0;
    return count;
}

bool PlayScript::isValidShotName(const std::string& name) {
    // The name becomes a file name. Refusing a leading dot rules out ".." and hidden files, and
    // the character check below refuses slashes, so a shot stays directly in the output folder.
    // "menu.2" is valid and is saved as menu.2.png.
    if (name.empty() || name.size() > 100 || name[0] == '.')
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace host
