/*
 * Builds the prompt texts during static initialization and fills in their macros per request.
 * Small helpers put together literal pieces, numbered rules and macro markers, and DAPIPrompt
 * assembles the two find-request prompts line by line. Objects at namespace scope in one source
 * file are initialized from top to bottom, so the shared rules come first, then the macros, then
 * the rule lists, then the prompts that embed them; that order must be kept. ExpandPromptMacros
 * works on its own copy of a prompt, so the constants stay as they were built.
 */
#include "datacore/llm/TFLLMPrompts.h"

#include <initializer_list>
#include <vector>

namespace Zelto::TFLLM {
namespace {

// The rule lists for SQL and the natural language prompts part their rules with the carriage
// return form; the find-request prompts, the function description and the JSON script review use
// the line feed form.
constexpr char16_t kCRSpace[] = u"\r ";
constexpr char16_t kLFSpace[] = u"\n ";

// Puts nothing between the pieces, so a caller lists each separator as a piece of its own. An
// empty list gives an empty text.
unistring Join(std::initializer_list<unistring> pieces) {
    unistring text;
    for (const unistring& piece : pieces) text += piece;
    return text;
}

/// Each rule is followed by the separator, the last one too.
unistring Rules(std::initializer_list<unistring> rules, const char16_t* separator) {
    unistring text;
    for (const unistring& rule : rules) text += rule + separator;
    return text;
}

// The marks stay in the prompt after expansion and show the model where the value begins and ends:
// `:question:` becomes "`{:question:}`", and with the question "Who owes?" the model reads "`{Who
// owes?}`".
unistring Quoted(const unistring& macro) { return u"`{" + macro + u"}`"; }

// The numbers are part of the texts, and both rule lists below pick the entries by index, so index
// 9 holds rule 10 and the lists go on with 11. Adding, removing or moving a rule here means
// renumbering the ones after it and changing both lists.
const unistring kSharedRules[] = {
    u"1. Enclose all table and field names in double quotes.",
    u"2. Format dates as \"DATE 'YYYY-MM-DD'\", times as \"TIME 'HH:MM:SS'\" and timestamps as \"TIMESTAMP "
    u"'YYYY-MM-DD HH:MM:SS'\".",
    u"3. Return queries in plain text (not JSON).",
    u"4. Use \"FETCH FIRST n ROW ONLY\" instead of \"LIMIT\".",
    u"5. Support single queries only.",
    u"6. No semicolon is needed at the end of SQL query.",
    u"7. Don't generate nested SQL queries.",
    u"8. Use \"LIKE\" instead of \"ILIKE\".",
    u"9. Keep all comparisons case-sensitive.",
    u"10. Do not include fields that are not included in the question.",
};

// Ends inside an open brace, which the text after the question macro in DEF_RAG_PROMPT_OPENAI
// closes. The two must be changed together.
constexpr char16_t kRAGShared[] =
    u"Provide a comprehensive and informative answer to the question based on the Context only. Respond in English. "
    u"If the question is asked in a language other than English, respond in that language. If you don't know the "
    u"answer, translate the phrase 'I don't know' into the same language as the question, and respond with that. "
    u"Question: {";

// The value of "omit" is the string "true", not a JSON boolean, in line with the rule that only
// string types are used.
constexpr char16_t kDAPIExample[] =
    u"{\"layouts\":\"Layout_Name\",\"query\":[{\"Record1::Field1\":\"Record1ValueCriteria1\",\"Record1::Field2\":"
    u"\"Record1ValueCriteria2\"}, {\"Record2::Field1\":\"Record2ValueCriteria1\",\"omit\":\"true\"}],\"sort\":[{"
    u"\"fieldName\":\"Field1\", \"sortOrder\":\"ascend\"}, {\"fieldName\":\"Field2\", \"sortOrder\":\"descend\"}]}";
// Differs from the example above only in the second query record, which has "property_name" as its
// key in place of "Record2::Field1".
constexpr char16_t kOpenSourceDAPIExample[] =
    u"{\"layouts\":\"Layout_Name\",\"query\":[{\"Record1::Field1\":\"Record1ValueCriteria1\",\"Record1::Field2\":"
    u"\"Record1ValueCriteria2\"}, {\"property_name\":\"Record2ValueCriteria1\",\"omit\":\"true\"}],\"sort\":[{"
    u"\"fieldName\":\"Field1\", \"sortOrder\":\"ascend\"}, {\"fieldName\":\"Field2\", \"sortOrder\":\"descend\"}]}";

// Reads the macro constants, which are defined further down. That works because the calls that
// initialize the two find-request prompts stand below the macros; a call from an initializer above
// them would read strings that are not constructed yet.
unistring DAPIPrompt(bool openSource) {
    const unistring lead =
        u"Generate and only return a JSON layout query to perform a find request on the provided "
        u"JSON layout schema that answers the request " +
        Quoted(sQuestionMacro) + u". The response must follow these rules:";
    // The first literal is made a unistring because the choice yields a plain character pointer,
    // and two pointers cannot be added.
    const unistring format =
        unistring(u"1. Follow this JSON format: ") + (openSource ? kOpenSourceDAPIExample : kDAPIExample);
    const unistring dates = u"2. Format dates as \"" + sDateFormatMacro +
                            u"\", times as \"HH:MM:SS\" and timestamps "
                            u"as \"" +
                            sDateFormatMacro + u" HH:MM:SS\".";
    // Rules 1 to 5 carry their numbers in their texts and are the same for both variants, apart
    // from the example in rule 1. The lead has no number.
    std::vector<unistring> lines = {lead,
                                    format,
                                    dates,
                                    u"3. Create a new query record when the question has 'OR'.",
                                    u"4. Only add 'omit' when there is not equal condition and create a new query "
                                    u"record.",
                                    u"5. Only use string data types instead of numbers and objects."};
    // This extra rule takes number 6 and so shifts all the rules that follow by one.
    if (openSource) {
        lines.emplace_back(
            u"6. When making comparisons, use a single string. For example, greater than 7 would be \">7\", less "
            u"than 01/14/2000 would be \"<01/14/2000\", greater than or equal than 06/26/2024 would be "
            u"\">=06/26/2024\", and more than or equal than 13 would be \">=13\".");
    }
    // The first number after the fixed rules. The schema, context, empty and non-empty rules
    // become 6 to 9 by default and 7 to 10 for open source. A new fixed rule has to raise both
    // values.
    const int base = openSource ? 7 : 6;
    const auto numbered = [](int n, const char16_t* text) { return unistring::NumToString(n) + text; };
    lines.push_back(numbered(base, u". Only utilize the following JSON layout schema:"));
    // The schema gets a line of its own without a number, since it belongs to the rule just above
    // it and may be long.
    lines.push_back(sSchemaMacro);
    lines.push_back(numbered(base + 1, u". Use the following information as context: \"") + sContextMacro + u"\"");
    lines.push_back(numbered(base + 2,
                             u". To filter for items where fieldX is explicitly empty, use this format { "
                             u"\"fieldX\": \"=\" }."));
    lines.push_back(numbered(base + 3,
                             u". Use this format { \"fieldX\": \"=*\" } when user prompting for non empty "
                             u"fieldX."));
    // Has to remain the last rule, because only one variant has it: it is number 10 there, and a
    // rule placed after it would leave a gap in the open source numbering.
    if (!openSource) lines.push_back(numbered(base + 4, u". If result has omit, set the true value to string."));
    // The qualified name picks the string class's own Join, which takes a separator, and not the
    // helper of this file, which takes none.
    return unistring::Join(lines, kLFSpace);
}

}  // namespace

// These must stay above every prompt that embeds them, as the prompts copy their texts while they
// are initialized. The colons on both sides keep a macro apart from the plain words "schema" or
// "question" in a prompt.
const unistring sSchemaMacro = u":schema:";
const unistring sQuestionMacro = u":question:";
const unistring sSQLResultsMacro = u":sql_results:";
const unistring sSQLQueryMacro = u":sql_query:";
const unistring sContextMacro = u":context:";
const unistring sDateFormatMacro = u":date_format:";

// The rule that announces the schema must be the last one, since the prompt puts the schema macro
// right behind this text.
const unistring LLM_INSTRUCTION_RULES =
    Rules({kSharedRules[0], kSharedRules[1], kSharedRules[2], kSharedRules[3], kSharedRules[4], kSharedRules[5],
           kSharedRules[6], kSharedRules[7], kSharedRules[8], kSharedRules[9], u"11. Use unquoted ROWID in queries.",
           u"12. Only utilize the following database schema:"},
          kCRSpace);
// Has one rule more than the list above, on single quotes for literals, so the ROWID and schema
// rules move from 11 and 12 to 12 and 13.
const unistring OPEN_SOURCE_LLM_INSTRUCTION_RULES =
    Rules({kSharedRules[0], kSharedRules[1], kSharedRules[2], kSharedRules[3], kSharedRules[4], kSharedRules[5],
           kSharedRules[6], kSharedRules[7], kSharedRules[8], kSharedRules[9],
           u"11. Use single quotes for string literals in SQL comparisons; reserve double quotes for identifiers.",
           u"12. Use unquoted ROWID in queries.", u"13. Only utilize the following database schema:"},
          kCRSpace);

// Holds the schema macro alone. The question is not part of this text, unlike in the open source
// prompt below.
const unistring DEF_QUERYPROMPT_OPENAI = Join(
    {u"Generate a fully formed SQL query based on following rules:", kCRSpace, LLM_INSTRUCTION_RULES, sSchemaMacro});
const unistring DEF_QUERYPROMPT_OPENSOURCE =
    Join({u"Generate and only return a SQL query to answer the request ", Quoted(sQuestionMacro),
          u" and make sure the response follows these rules: ", OPEN_SOURCE_LLM_INSTRUCTION_RULES, sSchemaMacro});
// Contains no macro, so expansion leaves it as it is.
const unistring DEF_NLGPROMPT_OPENAI = Join({u"The answer should be returned in plain text, not in JSON.", kCRSpace,
                                             u"Break down response if it is too long."});
// Needs three values at expansion: the question, the SQL results and the schema.
const unistring DEF_NLGPROMPT_OPENSOURCE =
    Join({u"Generate a natural language response to the question ", Quoted(sQuestionMacro), u" given the answer was ",
          Quoted(sSQLResultsMacro), u", and the schema that the SQL was ran on was ", Quoted(sSchemaMacro),
          u". Please follow these rules:", kCRSpace, u"1. The response should not restate the question.", kCRSpace,
          u"2. If you can't provide context, respond with the sql results.", kCRSpace,
          u"3. The response should not state what information was used to generate the answer."});
const unistring DEF_RAG_PROMPT_OPENAI =
    Join({kRAGShared, sQuestionMacro, u"} Context: {", sContextMacro, u"} Answer:"});
// Copies the text, so this line and the next must stay below DEF_RAG_PROMPT_OPENAI; above it they
// would copy a string that is not constructed yet.
const unistring DEF_RAG_PROMPT_APPLE = DEF_RAG_PROMPT_OPENAI;
const unistring DEF_RAG_PROMPT_GOOGLE = DEF_RAG_PROMPT_OPENAI;
// Puts the context before the question, the reverse of the other retrieval prompts, and shares no
// text with them. A change to kRAGShared does not reach it.
const unistring DEF_RAG_PROMPT_OPENSOURCE =
    Join({u"Given the following context only, provide a comprehensive and informative answer to the question. "
          u"Respond in the same language as the question. Context: {",
          sContextMacro, u"} Question: {", sQuestionMacro, u"}"});
const unistring DEF_SYSTEM_PROMPT_ANTHROPIC =
    u"\nIf the user\u2019s question requires tool_use, respond only with the tool_use content block. Do not include "
    u"any additional text or explanation outside of the tool_use block.";
const unistring LLM_INSTRUCTION_DAPI_PRE = DAPIPrompt(false);
const unistring LLM_OPEN_SOURCE_DAPI = DAPIPrompt(true);

// The separators are pieces between the rules, so unlike a text made by Rules this one does not
// end with a break.
const unistring DEF_SQLFUNCTIONDESC_OPENAI = Join(
    {u"Respond to the user's questions by executing the appropriate SQL query using this function. Strictly follow "
     u"these rules:",
     kLFSpace, u"1. The input should be a fully formed SQL query.", kLFSpace,
     u"2. Perform separate SQL instead of one nested SQL.", kLFSpace, u"3. Escaping special characters for SQL query.",
     kLFSpace,
     u"4. If the result of the toolCall is a raw string that reads 'empty' or 'null', the answer should contain the "
     u"quoted raw string, which is case sensitive.",
     kLFSpace,
     u"5. Convert the user's request into an SQL query using standard SQL syntax only. Ensure that table names and "
     u"field names match exactly as they appear in the database schema."});
const unistring FUNC_RETRIEVE_IMAGE_DESP =
    u"This function MUST be called whenever the user asks for any image-related data, such as photos, profile "
    u"pictures, avatars, or any visual representation stored in the database. Use this to fetch image data by "
    u"constructing an SQL query that returns the ROWID (unquoted) of the relevant row. Always prefer this over other "
    u"functions for image retrieval.";
// Stops at the colon without a schema macro. ExpandPromptMacros finds nothing to replace here, so
// the schema has to be appended to this text.
const unistring FUNC_IMAGE_INFO_DESP_PRE =
    u"An SQL query used to locate the ROWID of the row containing the desired image. Example: SELECT ROWID FROM "
    u"\"Contacts\" WHERE \"Last Name\" = 'Smith'. \n\n Only utilize the following database schema:";
const unistring sImageInfoTableDsp = u"The name of the table containing the image field.";
const unistring sImageInfoFieldDsp = u"The field where the image is stored.";

const unistring DEF_SCRIPT_REVIEW_PROMPT_OPENAI =
    u"Review the following Tessaform scrips along with Tessaform calculation functions. Identify logical error, "
    u"performance concerns, or any programming issues. Suggest potential fixes with best practice along with line "
    u"number of steps. Please use clear explanation and concise presentation. If no error found, just return script "
    u"is good.";
const unistring DEF_SCRIPT_REVIEW_PROMPT_OPENAI_RETURN_JSON = Join(
    {u"Review the following Tessaform scrips along with Tessaform calculation functions. Identify logical error, "
     u"performance concerns, or any programming issues. Provide suggest potential fixes with best practice along with "
     u"line number. The response must follow these rules:",
     kLFSpace,
     u"1.Respond only with valid JSON content. Do not include any markdown (```json or ```), explanations, or extra "
     u"text. The response must be raw JSON\u2014parsable by a JSON parser without preprocessing.",
     kLFSpace,
     u"2. Follow this JSON format: {[\"line\":\"Line_Number\",\"errors\":[{\"type\":\"logical error, performance "
     u"concerns or any programming issues\", \"message\":\"error message\"}],\"fixes\":\"potential fixes\"]}"});

// Each replacement searches the whole text, including the values put in before it. A question that
// contains ":context:" therefore gets the passages inserted there too, while the context, which
// goes in last, is not searched again. An empty value, the default for the last three, removes its
// macro. Changing the order changes which values are searched.
unistring ExpandPromptMacros(unistring prompt, const unistring& schema, const unistring& question,
                             const unistring& context, const unistring& sqlQuery, const unistring& sqlResults) {
    prompt.ReplaceAll(sSQLQueryMacro, sqlQuery);
    prompt.ReplaceAll(sSQLResultsMacro, sqlResults);
    prompt.ReplaceAll(sSchemaMacro, schema);
    prompt.ReplaceAll(sQuestionMacro, question);
    prompt.ReplaceAll(sContextMacro, context);
    return prompt;
}

}  // namespace Zelto::TFLLM
