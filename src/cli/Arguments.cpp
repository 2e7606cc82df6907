/*
 * Turns the words of a command line into the fields of an Arguments, by way of CLI11. Parse builds
 * the program, and the Declare functions add its commands through CommandParser, whose callbacks
 * write straight into the Arguments, so that object must outlive the parse. ToPath and ToText
 * convert the words and refuse bad ones by throwing a CLI error, which Parse catches. Words that
 * no command took are sorted out afterwards: they are the names of a copy, or a mistake to report.
 * Parse gives no value when a command is ready to be performed, and otherwise the status to exit
 * with.
 */
#include "cli/Arguments.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "basekit/process/ApplicationInfo.h"
#include "basekit/text/Unicode.h"
#include "basekit/text/unistring.h"
#include "host/HostError.h"
#include "host/commands/FileFormats.h"
#include "host/commands/TransferCommands.h"
#include "strings/host.h"

namespace Zelto::Cli {
namespace {

// Ends the help of the program, of import and of export alike, so a change to the formats or to
// the meaning of an exit status belongs here once.
constexpr const char* kFormatsHelp =
    "Formats go by extension: .csv, .tsv, .tab, .txt, .dbf, .xml, .xlsx and .tfp12; .xls and\n"
    ".xml.gz (XML packed by gzip) for import only and .html for export only. Any other source\n"
    "is recognised by its content.\n"
    "Text is UTF-8 unless --charset says otherwise; XML names its own encoding.\n"
    "Without --no-header, the first row of an imported text file or sheet holds the names,\n"
    "and an exported .csv or .xlsx gets a row of names; tab-separated exports have none.\n"
    "Exported records end in a carriage return, and line breaks in values become vertical tabs.\n"
    "\n"
    "The exit status is 0 on success, 1 on any failure, 2 on wrong usage and 3 for a recovery\n"
    "that made its new file without some of the damaged file's catalogs, members or records,\n"
    "and for a paste, apply, create --from or addon install that took its document without\n"
    "a member that no file keeps whole, such as a script of more than 32767 steps, or that kept\n"
    "a formula of it as a comment, since the file lacks what it names or no file can keep it.";

/// The path that the word names. A word that is not UTF-8, or a relative one in a folder whose path is not, is refused
/// before any file is touched: its path would lead to the file whose name has U+FFFD in place of the bytes.
UniversalPath ToPath(const std::string& option, const std::string& word) {
    std::error_code ignored;
    // The file need not exist for this, so the paths of files still to be written pass through
    // here too. Relative words are resolved against the current folder at the time of the parse.
    const std::string absolute = std::filesystem::absolute(word, ignored);
    if (!Unicode::IsValidUTF8(word) || !Unicode::IsValidUTF8(absolute)) {
        // The word as it was given, unless only the folder that it is in makes it no UTF-8.
        const std::string& shown = Unicode::IsValidUTF8(word) ? absolute : word;
        const Error refused = HostError(Error::kInvalidName, StringId::kHostFileSubject,
                                        UniversalPath::ShowingBytes(shown), Localized(StringId::kHostNameNotUTF8));
        // A ValidationError is a CLI::ParseError, so throwing it from an option's callback ends
        // the parse and reaches the handler in Parse, which prints it with the option's name.
        throw CLI::ValidationError(option, HostError::Describe(refused).ToUTF8());
    }
    return UniversalPath::FromPosixPath(absolute);
}

/// The word as text. A word that is not UTF-8 is refused before any file is touched: as text it would be another word,
/// with U+FFFD in place of the bytes, which could name another table, layout or script. `subject` says what the word
/// names where it may name a file, such as an add-on's package folder.
unistring ToText(const std::string& option, const std::string& word, ResourceId subject) {
    if (!Unicode::IsValidUTF8(word)) {
        // The subject also picks the wording: a word that may name a file is refused as a bad
        // name, any other as badly encoded text.
        const bool file = subject == StringId::kHostFileSubject;
        const Error refused =
            HostError(file ? Error::kInvalidName : Error::kInvalidEncoding, subject, UniversalPath::ShowingBytes(word),
                      Localized(file ? StringId::kHostNameNotUTF8 : StringId::kHostTextNotUTF8));
        throw CLI::ValidationError(option, HostError::Describe(refused).ToUTF8());
    }
    return unistring::FromUTF8(word);
}

/// The parts before and after the first "=", neither of which may be empty.
std::pair<unistring, unistring> SplitPair(const std::string& option, const std::string& word) {
    // Only the first sign splits, so a value may begin with one or contain more: "Name==Luis"
    // gives "Name" and "=Luis". A field whose own name contains the sign cannot be given this way.
    const size_t sign = word.find('=');
    if (sign == 0 || sign == std::string::npos || sign + 1 == word.size()) {
        throw CLI::ValidationError(option, "expected a field, \"=\" and a value, not \"" + word + "\"");
    }
    return {ToText(option, word.substr(0, sign), StringId::kHostWordSubject),
            ToText(option, word.substr(sign + 1), StringId::kHostWordSubject)};
}

// Case does not matter, so "Number" is accepted. The error names --type outright, because that
// option's callback is the one caller.
DBDataType ToType(const unistring& name) {
    constexpr std::pair<std::u16string_view, DBDataType> kTypes[] = {
        {u"number", DBDataType::kNumber},
        {u"date", DBDataType::kDate},
        {u"time", DBDataType::kTime},
        {u"timestamp", DBDataType::kTimeStamp},
    };
    for (const auto& [typeName, type] : kTypes) {
        if (name.CaseInsensitiveEqual(typeName)) return type;
    }
    throw CLI::ValidationError("--type", "\"" + name.ToUTF8() + "\" is not number, date, time or timestamp");
}

/// Declares the arguments of one command.
class CommandParser {
public:
    // The new command belongs to `program`; the parser only refers to it. `withFile` declares FILE
    // before anything else, and CLI11 fills positionals in the order of their declaration, so FILE
    // comes first on the command line and the command's own words follow it.
    CommandParser(CLI::App& program, Arguments& arguments, Command command, const char* name, const char* description,
                  bool withFile = true)
        : mApp(*program.add_subcommand(name, description)) {
        // Falling through lets the program's options, such as --account and --wait, stand after
        // the command's name as well. The callback records which command was chosen, and has run
        // by the time that the parse returns without an error.
        mApp.fallthrough()->callback([&arguments, command] { arguments.command = command; });
        if (withFile) Path("FILE", arguments.file, "The database file")->required();
    }

    // Reaches the CLI11 command itself for what the helpers below do not cover, such as footers
    // and plain flags.
    CLI::App* operator->() { return &mApp; }

    // The base of the helpers that take one word. A name that begins with "-" declares an option,
    // any other a positional. `take` refuses a word by throwing. The empty type name keeps CLI11's
    // own "TEXT" out of the help until a caller sets a better one.
    CLI::Option* Word(const std::string& name, const std::function<void(const std::string&)>& take,
                      const std::string& help) {
        return mApp.add_option_function<std::string>(name, take, help)->type_name("");
    }
    /// `subject` is kHostFileSubject for a text that may name a file.
    CLI::Option* Text(const std::string& name, unistring& text, const std::string& help,
                      ResourceId subject = StringId::kHostWordSubject) {
        // `text` is held by reference and written during the parse, long after this call has
        // returned, so it must be a field that lives on. `name` is copied because the parameter
        // does not.
        return Word(
            name, [&text, name, subject](const std::string& word) { text = ToText(name, word, subject); }, help);
    }
    CLI::Option* Path(const std::string& name, UniversalPath& path, const std::string& help) {
        return Word(
            name, [&path, name](const std::string& word) { path = ToPath(name, word); }, help);
    }
    /// A document to read, which "-" reads from standard input, as no document does.
    CLI::Option* Document(const std::string& name, UniversalPath& path, const std::string& help) {
        // "-" gives the empty path, the same value as leaving the argument out, so both lead to
        // standard input.
        return Word(
            name, [&path, name](const std::string& word) { path = word == "-" ? UniversalPath() : ToPath(name, word); },
            help);
    }
    /// An option that may be given several times, with one value each.
    CLI::Option* Repeated(const std::string& name, std::function<void(const std::string&)> take,
                          const std::string& help) {
        // CLI11 hands over all the words at once, in the order given, and `take` sees them one by
        // one. That order matters to --sort, where it ranks the keys. The result is true
        // throughout, since a bad word is refused by an exception.
        const auto takeAll = [take](const CLI::results_t& words) {
            std::ranges::for_each(words, take);
            return true;
        };
        // One value for each use of the option, and TakeAll so that further uses add to the list.
        // Without that policy a second use would be an error.
        return mApp.add_option(name, takeAll, help)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    // The flag is the negative of the field: it can only turn the header off, and without it the
    // field keeps its initial value.
    CLI::Option* NoHeader(bool& hasHeader, const std::string& help) {
        return mApp.add_flag_callback(
            "--no-header", [&hasHeader] { hasHeader = false; }, help);
    }
    /// `exporting`: the sets that an export writes alone.
    CLI::Option* CharacterSet(const NamedCharacterSet*& set, bool exporting) {
        // The names are gathered once, for the help and for the error message; the callback keeps
        // its own copy, since it runs after this function has returned.
        std::string names;
        for (const NamedCharacterSet& each : GetCharacterSets()) {
            if (!exporting || each.forExport) names.append(names.empty() ? "" : ", ").append(each.name);
        }
        const auto take = [&set, names, exporting](const std::string& word) {
            // Looked up among all sets first. One that an export cannot write is then dropped, so
            // that it is refused with the same message as an unknown name, and that message lists
            // just the sets that would be accepted.
            set = FindCharacterSet(word);
            if (set && exporting && !set->forExport) set = nullptr;
            if (!set) throw CLI::ValidationError("--charset", "\"" + word + "\" is none of " + names);
        };
        return Word("--charset", take, "One of " + names)->type_name("NAME");
    }

private:
    // A reference to a command that the program owns, so a CommandParser may be copied and passed
    // by value, and its copies declare into the same command.
    CLI::App& mApp;
};

void DeclareImport(CommandParser parser, ImportCommand& command) {
    const auto takeType = [&command](const std::string& word) {
        const auto [field, type] = SplitPair("--type", word);
        // Assignment by field, so when a field is given twice its last type holds.
        command.types[field] = ToType(type);
    };
    const auto takeMatch = [&command](const std::string& word) {
        command.matchFields.push_back(ToText("--match", word, StringId::kHostWordSubject));
    };

    // Not marked as required, because --odbc can take its place. Parse checks after the parse that
    // one of the two was given.
    auto* source = parser.Path("SOURCE", command.source, "The file to read");
    auto* table = parser.Text("--table", command.table,
                              "By default the source's name; a missing table is made. Also the table of a .tfp12 "
                              "source that is read, by default its first");
    table->type_name("NAME");
    parser.Repeated("--type", takeType, "The type of a field that is made")
        ->type_name("FIELD=number|date|time|timestamp");
    parser.Repeated("--match", takeMatch, "Update the records that agree in this field, and add the rest")
        ->type_name("FIELD");
    parser.Text("--sheet", command.sheet, "The sheet of a workbook; by default the first")->type_name("NAME");
    parser.NoHeader(command.hasHeader, "The first row is data");
    parser.CharacterSet(command.characterSet, false);
    parser.Path("--xslt", command.stylesheet, "Transforms an XML source first")->type_name("STYLESHEET");
    auto* odbc = parser.Text("--odbc", command.dataSource, "An ODBC data source, in place of SOURCE")->type_name("DSN");
    auto* query = parser.Text("--query", command.query, "The query whose rows are imported")->type_name("SQL");
    // A data source replaces the file, so the two cannot be given together. It needs a query to
    // have rows, and a table because there is no source whose name could serve as the default.
    odbc->excludes(source)->needs(query)->needs(table);
    // The reverse condition: a query without a data source is refused too, instead of being
    // silently ignored beside a file.
    query->needs(odbc);
    parser->footer(kFormatsHelp);
}

// Unlike an import, an export has no optional parts among its basics: the target and the layout
// are both required, the layout because it supplies the records and, without --field, the fields.
void DeclareExport(CommandParser parser, ExportCommand& command) {
    const auto takeCriterion = [&command](const std::string& word) {
        // The value is kept as criterion text and is not examined here. Since only the first sign
        // splits, "Name==Luis" passes on the criterion "=Luis".
        const auto [field, text] = SplitPair("--find", word);
        command.criteria.push_back({field, text});
    };
    const auto takeSortKey = [&command](const std::string& word) {
        constexpr std::string_view kDescending = ":desc";
        // A double colon divides table from field, so "Orders::desc" is the field desc in
        // ascending order and not a field "Orders:" in descending order. To sort that field
        // downwards, "Orders::desc:desc" works: it ends in ":desc" but not in "::desc", and loses
        // its last five characters.
        const bool descending = word.ends_with(kDescending) && !word.ends_with("::desc");
        command.sort.push_back({ToText("--sort", word.substr(0, word.size() - (descending ? kDescending.size() : 0)),
                                       StringId::kHostWordSubject),
                                descending});
    };
    const auto takeField = [&command](const std::string& word) {
        command.fields.push_back(ToText("--field", word, StringId::kHostWordSubject));
    };

    parser.Path("TARGET", command.target, "The file to write")->required();
    parser.Text("--layout", command.layout, "The layout whose records are exported")->type_name("NAME")->required();
    parser.Repeated("--find", takeCriterion, "Only the records that meet every criterion")
        ->type_name("FIELD=CRITERION");
    parser.Repeated("--sort", takeSortKey, "The order of the records")->type_name("FIELD[:desc]");
    parser.Repeated("--field", takeField, "By default the layout's fields, in their order")->type_name("NAME");
    // Shares the helper with the import, where the flag says how to read the first row; here it
    // says whether to write one.
    parser.NoHeader(command.withHeader, "Write no row of names");
    // True limits the choice to the sets that an export can write, both in the help and in the
    // check.
    parser.CharacterSet(command.characterSet, true);
    parser.Path("--xslt", command.stylesheet, "Transforms the XML that is exported")->type_name("STYLESHEET");
    parser->footer(kFormatsHelp);
}

/// The catalog words, as the help of `copy` lists them.
std::string ListCatalogWords() {
    // Built from the table of catalogs, so a catalog added there appears in the help by itself.
    std::string words = "CATALOG is a plain word or the catalog's name in the documents:\n";
    for (const CopyCatalog& catalog : GetCopyCatalogs()) {
        const std::string word = unistring(catalog.word).ToUTF8();
        // A catalog without a plain word is listed by its element name alone, without a leading
        // comma.
        words += "  " + (word.empty() ? std::string() : word + ", ") + unistring(catalog.element).ToUTF8() + "\n";
    }
    return words +
           "\nA field is named table::field, and a table alone names all its fields.\n"
           "\nA copy, like a saved document, holds what travels with the members: accounts with their salted password\n"
           "hashes (written for an account with full access), data source passwords in the format's reversible\n"
           "scramble, and a key typed into a step as the step's own text. Keep it as carefully as the file.\n"
           "A copy document's header names the file's path and, unlike a saved document's, the time of the copy;\n"
           "a --classic snippet has no header.";
}

// Declares copy and paste together, since the one writes the documents that the other reads. The
// catalog and the document land in the fields of `arguments` directly, as neither command has a
// structure of its own.
void DeclareTransfer(CommandParser copy, CommandParser paste, Arguments& arguments) {
    const auto takeCatalog = [&arguments](const std::string& word) {
        // Looked up here just to refuse an unknown catalog during the parse. What is stored is the
        // word itself, so whoever performs the copy looks it up again.
        if (!FindCopyCatalog(unistring(word))) {
            throw CLI::ValidationError("CATALOG", "\"" + word + "\" names no catalog; see tessaform copy --help");
        }
        arguments.catalog = unistring(word);
    };
    copy.Word("CATALOG", takeCatalog, "The catalog, by its word or its name")->required();
    // The names are the words after CATALOG, taken as they stand (Arguments::Parse gathers them): a list option would
    // read "[Full Access]", a privilege set, as a list of one name without its brackets.
    copy->add_option("NAME", "The members to copy; by default all")->expected(0)->type_name("...");
    copy->add_flag("--classic", arguments.classic, "In the first grammar, as schema items");
    copy->footer(ListCatalogWords());
    // Not required: without the argument the path stays empty, just as "-" leaves it.
    paste.Document("DOCUMENT", arguments.document, "The document to paste; \"-\" or by default standard input");
}

// Declares a command that consists of further commands. Exactly one of them must follow, and
// options fall through both levels, so that --account may stand even after "addon install".
void DeclareAddon(CLI::App& program, Arguments& arguments) {
    CLI::App* addon = program.add_subcommand("addon", "List, install, uninstall or pack add-ons");
    addon->fallthrough()->require_subcommand(1);
    // The actions share its fields: `subject` is the package to install, the installation to
    // remove or the folder to pack into, and `name` is an installation's name or a package's
    // title. That works because one run performs one action.
    AddonCommand& command = arguments.addonCommand;
    const auto add = [&](AddonAction action, const char* name, const char* description) {
        // The parent is `addon`, not the program, so FILE is read after the action's name, as in
        // "addon list shop.tfp12".
        CommandParser parser(*addon, arguments, Command::kAddon, name, description);
        // Replaces the callback that the constructor has just set, as CLI11 keeps one for each
        // command. It therefore has to record the command again along with the action.
        parser->callback([&arguments, action] {
            arguments.command = Command::kAddon;
            arguments.addonCommand.action = action;
        });
        return parser;
    };
    add(AddonAction::kList, "list", "Print the file's add-ons and those it can install, a line each");
    CommandParser install = add(AddonAction::kInstall, "install", "Install an add-on into the file");
    // Text and not Path, because the word may be an identifier or a title, which being made
    // absolute would spoil. The file subject still gives the right message for a word that is not
    // UTF-8.
    install
        .Text("PACKAGE", command.subject, "A package folder or .tfaddon archive, or an add-on's identifier or title",
              StringId::kHostFileSubject)
        ->required();
    install.Text("--name", command.name, "The installation's name; by default the add-on's title")->type_name("NAME");
    install.Text("--layout", command.layout, "Place the add-on's layout objects on this layout")->type_name("NAME");
    add(AddonAction::kUninstall, "uninstall", "Remove an installed add-on and all that it brought")
        .Text("NAME", command.subject, "The installation's name or instance id")
        ->required();
    CommandParser pack = add(AddonAction::kPack, "pack", "Make an add-on package of the file");
    pack.Text("FOLDER", command.subject, "Where the package folder is made; by default the user's add-on folder",
              StringId::kHostFileSubject);
    pack.Text("--title", command.name, "The add-on's title; by default the file's name")->type_name("TITLE");
    // Set after the actions are declared: CLI11 hands a command's footer down to the commands made
    // under it from then on, and each action would end its help with this text.
    addon->footer(
        "An add-on is found in the program's and the user's add-on folders (Tessaform/Extensions/AddonModules in the\n"
        "user data folder), and install also takes a package folder or .tfaddon archive that pack wrote; an archive\n"
        "joins the user's add-on folder once it is installed.");
}

// The one place that lists all commands. The commands share fields of `arguments` where they take
// the same kind of thing, as `script` serves run and scripts, `document` serves paste and apply,
// and `target` serves save-xml and patch; only one command runs, so they do not collide.
void DeclareCommands(CLI::App& program, Arguments& arguments) {
    const auto add = [&](Command command, const char* name, const char* description) {
        return CommandParser(program, arguments, command, name, description);
    };
    CommandParser create = add(Command::kCreate, "create", "Make a new database file");
    // Kept in a variable so that --records can depend on it.
    auto* from = create.Path("--from", arguments.from, "From a template document, such as save-xml writes");
    from->type_name("DOCUMENT");
    // Takes a path here, while the --records of save-xml is a mere flag. Without --from it is
    // refused, since records alone do not describe a file.
    create.Path("--records", arguments.records, "The records document; by default the one beside DOCUMENT")
        ->type_name("DOCUMENT")
        ->needs(from);
    DeclareImport(add(Command::kImport, "import", "Import records from a file or an ODBC query"),
                  arguments.importCommand);
    DeclareExport(add(Command::kExport, "export", "Export the records of a layout"), arguments.exportCommand);

    // The request is kept as the bytes given, without the check that ToText makes, and "-" is
    // stored as it stands for the command to act on.
    add(Command::kRequest, "request", "Perform a data API request")
        .Word(
            "JSON", [&arguments](const std::string& word) { arguments.request = word; },
            "The request; \"-\" reads it from standard input")
        ->required();

    CommandParser run = add(Command::kRun, "run", "Run a script and print its result");
    // SCRIPT must be declared before PARAMETER, because the order of declaration decides which
    // word is which. The second may be left out.
    run.Text("SCRIPT", arguments.script, "The script's name")->required();
    run.Text("PARAMETER", arguments.parameter, "The script's parameter");

    CommandParser eval = add(Command::kEval, "eval", "Evaluate a formula");
    eval.Text("FORMULA", arguments.formula, "The formula")->required();
    eval.Text("--layout", arguments.layout, "On the first record of this layout")->type_name("NAME");

    // Not required: with no script named, `script` stays empty and the command prints the names
    // instead of a listing.
    add(Command::kScripts, "scripts", "Print the scripts' names, or one script's listing")
        .Text("SCRIPT", arguments.script, "The script to list");
    add(Command::kCSS, "css", "Print the style sheet of a layout for a browser")
        .Text("LAYOUT", arguments.layout, "The layout's name")
        ->required();
    add(Command::kRecover, "recover", "Copy all that can be read of a damaged file into a new one")
        .Path("NEWFILE", arguments.newFile, "The file to make")
        ->required();
    CommandParser saveXML = add(Command::kSaveXML, "save-xml", "Save the file's schema as XML");
    saveXML.Path("TARGET", arguments.target, "The document, or with --split the folder, to write")->required();
    saveXML->add_flag("--records", arguments.saveXML.records, "Also write the records document beside it");
    saveXML->add_flag("--split", arguments.saveXML.split, "One document per catalog in the folder TARGET");
    DeclareTransfer(add(Command::kCopy, "copy", "Print catalog members as a clipboard document"),
                    add(Command::kPaste, "paste", "Paste a clipboard document of either grammar into the file"),
                    arguments);
    CommandParser apply = add(Command::kApply, "apply", "Apply an upgrade patch or any template document to the file");
    apply.Document("DOCUMENT", arguments.document, "The document to apply; \"-\" or by default standard input");
    // Made directly and not through `add`, to pass false for `withFile`: a patch compares two
    // documents and opens no database file, so its three words are OLD.xml, NEW.xml and TARGET.
    CommandParser patch(program, arguments, Command::kPatch, "patch",
                        "Make an upgrade patch from two saved versions of a file", false);
    patch.Path("OLD.xml", arguments.older, "The earlier document, as save-xml writes it")->required();
    patch.Path("NEW.xml", arguments.newer, "The later document")->required();
    patch.Path("TARGET", arguments.target, "The patch to write")->required();
    DeclareAddon(program, arguments);
}

/// The example that ends the help of the program and of each command, by the command's path.
constexpr std::pair<std::string_view, std::string_view> kExamples[] = {
    {"", "tessaform run shop.tfp12 Balances"},
    {"create", "tessaform create copy.tfp12 --from shop.xml"},
    {"import", "tessaform import shop.tfp12 Donors.csv --type Id=number --match Id"},
    {"export", "tessaform export shop.tfp12 balances.xlsx --layout Customers --sort Balance:desc"},
    {"request", R"(tessaform request shop.tfp12 '{"action":"read","layouts":"Customers","query":[{"Name":"Luis"}]}')"},
    {"run", "tessaform run shop.tfp12 Balances"},
    {"eval", "tessaform eval shop.tfp12 'Sum(Invoices::Amount)' --layout Customers"},
    {"scripts", "tessaform scripts shop.tfp12 Balances"},
    {"css", "tessaform css shop.tfp12 Customers"},
    {"recover", "tessaform recover shop.tfp12 recovered.tfp12"},
    {"save-xml", "tessaform save-xml shop.tfp12 shop.xml --records"},
    {"copy", "tessaform copy shop.tfp12 scripts Balances >balances.xml"},
    {"paste", "tessaform paste third.tfp12 balances.xml"},
    {"apply", "tessaform apply deployed.tfp12 upgrade.xml"},
    {"patch", "tessaform patch shop.xml shop-2.xml upgrade.xml"},
    {"addon", "tessaform addon list shop.tfp12"},
    {"addon list", "tessaform addon list shop.tfp12"},
    {"addon install", "tessaform addon install shop.tfp12 packages/Kit --layout Customers"},
    {"addon uninstall", "tessaform addon uninstall shop.tfp12 Kit"},
    {"addon pack", "tessaform addon pack shop.tfp12 packages --title Kit"},
};

/// Ends the help of the program and of each command with its example.
void AddExamples(CLI::App& program) {
    // Must run after all footers are set, because it appends to what is there and a later call of
    // `footer` would replace the example.
    for (const auto& [path, example] : kExamples) {
        CLI::App* app = &program;
        std::string_view rest = path;
        while (!rest.empty()) {
            // Walks down the path a word at a time: "addon list" finds addon, then list within it.
            // Without a blank the search gives npos, which the minimum turns into the rest of the
            // text; the empty path stays at the program.
            const size_t blank = std::min(rest.find(' '), rest.size());
            // Throws when there is no such command, and Parse calls this outside its handler, so
            // renaming or removing a command means changing its row in kExamples as well.
            app = app->get_subcommand(std::string(rest.substr(0, blank)));
            rest.remove_prefix(std::min(blank + 1, rest.size()));
        }
        const std::string footer = app->get_footer();
        app->footer((footer.empty() ? "" : footer + "\n\n") + "Example:\n  " + std::string(example));
    }
}

/// The words that no command took, of the program and of each command that it ran, in order. The "--" that ends the
/// options is none of them: CLI11 keeps it with them, marked, where a positional was still to come.
std::vector<std::string> GetExtras(const CLI::App& app) {
    // The list from `remaining` includes the mark, while `remaining_size` does not count it, so a
    // longer list shows that the mark is there. For "-- -x" the list has two words and the count
    // is 1. False leaves out the words of the commands, which the loop below adds.
    std::vector<std::string> words = app.remaining(false);
    // Past the mark, a further "--" is a word like any other, so the mark is the first of them.
    if (words.size() > app.remaining_size(false)) words.erase(std::ranges::find(words, "--"));
    // Without a filter, CLI11 gives just the commands that occurred on the command line, so this
    // descends along those, such as addon and then install.
    for (const CLI::App* command : app.get_subcommands())
        std::ranges::move(GetExtras(*command), std::back_inserter(words));
    return words;
}

/// What to say of a word that no command takes: one that stands in place of a command that the program, or a command of
/// commands, requires, or one that takes the place of an option, which is named before anything that it may have left
/// out, such as a required option that it misspells. `isName` tells the words that stand as they are: those that a
/// command takes so, and any past the "--" that ends the options.
std::optional<std::string> DescribeUnknownWord(CLI::App& program,
                                               const std::function<bool(const std::string&)>& isName) {
    // Follows the commands that were recognised down to the last, so that the message can name
    // where the word went wrong, as in "tessaform addon install".
    CLI::App* app = &program;
    std::string path = program.get_name();
    while (!app->get_subcommands().empty()) {
        app = app->get_subcommands().front();
        path += " " + app->get_name();
    }
    const std::string of = app == &program ? "" : " of " + path;
    const std::vector<std::string> words = GetExtras(program);
    // The last command still needs one below it, so the first plain word is taken for its
    // misspelling: "tessaform exprot shop.tfp12" reports "exprot" and not the file. When there are
    // only options, the search below takes over.
    if (app->get_require_subcommand_min() != 0) {
        const auto word = std::ranges::find_if(words, [](const std::string& each) { return !each.starts_with("-"); });
        if (word != words.end()) return "\"" + *word + "\" is not a command" + of;
    }
    // A lone "-" is no option, as it stands for standard input.
    const auto option = std::ranges::find_if(
        words, [&](const std::string& each) { return each.starts_with("-") && each != "-" && !isName(each); });
    // No word is to blame, so the caller reports the error that CLI11 found.
    if (option == words.end()) return std::nullopt;
    // Cut at the sign, so "--tabel=Donors" is reported as "--tabel".
    return "\"" + option->substr(0, option->find('=')) + "\" is not an option" + of;
}

/// Tells what the parse found, as `program.exit` does, with the control characters of the words that it quotes shown
/// as escapes. The exit status of the parse: help or a version that standard output cannot take fails.
ExitStatus Tell(const CLI::App& program, const CLI::Error& error) {
    // The messages are gathered here before they go to standard error, because they may quote
    // words with control characters, which would act on the terminal. Help and the version go to
    // standard output directly.
    std::ostringstream problems;
    const int status = program.exit(error, std::cout, problems);
    // Flushing shows whether the output really arrived. A full disk, for example, would otherwise
    // go unnoticed until after the status had been chosen.
    if (!(std::cout << std::flush)) {
        const Error lost = HostError::Reword(Error::kIOFailed, Localized(StringId::kHostOutputLost));
        problems << "tessaform: " << HostError::Describe(lost).ToUTF8() << '\n';
    }
    std::cerr << unistring::ShowingControls(unistring::FromUTF8(problems.str())).ToUTF8() << std::flush;
    if (!std::cout) return kFailure;
    // CLI11 has a number for each kind of error; all of them but 0 become the one status for wrong
    // usage.
    return status == 0 ? kSuccess : kWrongUsage;
}

}  // namespace

/// The longest wait for a file that --wait takes: an hour.
constexpr double kMostSecondsWaited = 3600;

// Fills this object from the words, of which the first is the program's name. An empty result
// means that the command may be performed. A status means that everything has been said, be it
// help, the version or an error, and that the process should end with it.
std::optional<ExitStatus> Arguments::Parse(int count, const char* const* words) {
    CLI::App program("Works with Tessaform database files.", "tessaform");
    program.set_version_flag("--version", "tessaform " + ApplicationInfo::GetVersionString().ToUTF8());
    program
        .add_option_function<std::string>(
            "--account",
            [this](const std::string& word) { account = ToText("--account", word, StringId::kHostWordSubject); },
            "Sign in, with the password from TESSAFORM_PASSWORD or a prompt")
        ->type_name("NAME");
    program
        .add_option_function<double>(
            "--wait",
            [this](double seconds) {
                // CLI11 runs the check below before this callback, so the number is known to be in
                // range and the product fits. Rounding goes to the nearest millisecond: 0.25 gives
                // 250.
                wait = std::chrono::milliseconds(static_cast<int64_t>(std::llround(seconds * 1000)));
            },
            "How long a command waits for other processes that have its file (by default 10 for one that reads, 1 for "
            "one that writes)")
        ->type_name("SECONDS")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // A validator answers with an empty text for a good word and with the message for
                // a bad one. Text that is no number is refused, and so is NaN, which fails both
                // comparisons. The message spells out the limit, so it must change with
                // kMostSecondsWaited.
                double seconds = -1;
                const bool number = CLI::detail::lexical_cast(text, seconds);
                return number && seconds >= 0 && seconds <= kMostSecondsWaited
                           ? std::string()
                           : "\"" + text + "\" is no number of seconds from 0 to 3600";
            },
            ""));
    program.require_subcommand(1);
    // Comes before the program's footer is set, since commands declared afterwards would take that
    // footer over as their own.
    DeclareCommands(program, *this);
    program.footer(kFormatsHelp);
    AddExamples(program);
    // The words that no command takes are the names of a copy.
    program.allow_extras();
    // Past "--", a word that starts with "-" is a name of a copy too.
    const char* const* end = words + count;
    // The first "--", or the end when there is none, in which case no word counts as past it.
    const char* const* mark = std::find_if(words, end, [](const char* word) { return word == std::string_view("--"); });
    // Compares by content, because the leftover words are copies and no longer point into the
    // command line.
    const auto pastMark = [&](const std::string& word) { return std::find(mark, end, word) != end; };
    // Reads `command` when it is called, not now, so it gives its answer by the command that the
    // parse has recorded. For commands other than copy, no leftover word is a name.
    const auto isName = [&](const std::string& word) {
        return command == Command::kCopy && (!word.starts_with("-") || pastMark(word));
    };
    try {
        program.parse(count, words);
        for (const std::string& word : GetExtras(program)) {
            // Thrown to reach the handler below, which words the message, so that leftovers and
            // CLI11's own errors are reported in one way.
            if (!isName(word)) throw CLI::ExtrasError({word});
            names.push_back(ToText("NAME", word, StringId::kHostWordSubject));
        }
        // A choice between a positional and an option, which marking either as required could not
        // express. It is tested after the leftover words, so a misspelt option is reported first.
        if (command == Command::kImport && importCommand.source.IsEmpty() && importCommand.dataSource.empty()) {
            throw CLI::RequiredError("SOURCE or --odbc");
        }
    } catch (const CLI::ParseError& error) {
        // Asked before the caught error is shown, because a misspelt option often causes another
        // error: "--tabel" with --odbc also leaves the needed --table missing, and the misspelling
        // is the more useful thing to name. Past "--", nothing counts as an option, whatever the
        // command.
        if (const std::optional<std::string> unknown =
                DescribeUnknownWord(program, [&](const std::string& word) { return isName(word) || pastMark(word); })) {
            Tell(program, CLI::ExtrasError(*unknown, CLI::ExitCodes::ExtrasError));
            return kWrongUsage;
        }
        // Requests for help and for the version arrive here too, since CLI11 raises them as errors
        // with status 0; Tell turns that into success.
        return Tell(program, error);
    }
    return std::nullopt;
}

}  // namespace Zelto::Cli
