/* The grammar of theme CSS. Errors are never reported: the four rules with `error` skip what is malformed, and a
   declaration whose value held a character that no token takes is skipped whole. */

%require "3.8"
%define api.pure full
%define api.prefix {tfcss}
%define api.token.prefix {CSS_}
%param {void* scanner}
%parse-param {Zelto::CSSParseState& state}
%expect 0
/* A state that could still shift a token detects a wrong one before it reduces: otherwise the declarations before a
   malformed one are folded into the rule's list, which the recovery then pops with the malformed one. */
%define lr.default-reduction consistent

%code requires {
#include "engine/style/css/CSSParseState.h"
}

%code {
#include <utility>

// Every rule read so far keeps its entries on the stack until the end of the text, so the stack may grow with the text:
// its bound follows the length of what is read, never a number of rules.
#define YYMAXDEPTH (state.stackBound)

int tfcsslex(TFCSSSTYPE* value, void* scanner);
static void tfcsserror(void*, Zelto::CSSParseState&, const char*) {}
}

%union {
    char character;
    std::string* text;
    Zelto::Selector* selector;
    Zelto::CSSParseState::Chain* chain;
    Zelto::CSSParseState::Chains* chains;
    Zelto::CSSDeclaration* declaration;
    Zelto::CSSParseState::Declarations* declarations;
}

%token IMPORT_SYM IMPORTANT_SYM CDO CDC CSL
%token <text> IDENT STRING NUMBER PERCENTAGE LENGTH EMS URL FUNCTION
%token <text> HASH CLASS PSEUDOCLASS HASH_AFTER_IDENT CLASS_AFTER_IDENT PSEUDOCLASS_AFTER_IDENT

%type <character> operator unary_operator
%type <text> id class pseudo_class expr term value function hexcolor
%type <selector> simple_selector
%type <chain> selector simple_selectors
%type <chains> selectors
%type <declaration> declaration
%type <declarations> declarations

%%

stylesheet
    : comments imports rulesets
    ;

rulesets
    : ruleset comments rulesets
    | %empty
    ;

imports
    : import comments imports
    | %empty
    ;

comments
    : comments comment
    | %empty
    ;

comment
    : CDO | CDC | CSL
    ;

import
    : IMPORT_SYM string_or_url ';'
    ;

string_or_url
    : STRING | URL
    ;

ruleset
    : selectors '{' declarations '}'            { state.AddRule(*$1, *$3); }
    ;

selectors
    : selector                                  { $$ = state.Add($1, state.NewChains()); }
    | selector ',' selectors                    { $$ = state.Add($1, $3); }
    ;

selector
    : simple_selectors
    | selector error                            { $$ = nullptr; state.unreadable = false; }
    | error                                     { $$ = nullptr; state.unreadable = false; }
    ;

simple_selectors
    : simple_selector                           { $$ = state.NewChain(); $$->push_back(std::move(*$1)); }
    | simple_selector simple_selectors          { $$ = $2; $$->push_back(std::move(*$1)); }
    ;

simple_selector
    : IDENT id class pseudo_class               { $$ = state.NewSelector($1, $2, $3, $4); }
    | HASH class pseudo_class                   { $$ = state.NewSelector(nullptr, $1, $2, $3); }
    | CLASS pseudo_class                        { $$ = state.NewSelector(nullptr, nullptr, $1, $2); }
    | CLASS CLASS_AFTER_IDENT                   { *$1 += '.' + *$2; $$ = state.NewSelector(nullptr, nullptr, $1, nullptr); }
    | PSEUDOCLASS                               { $$ = state.NewSelector(nullptr, nullptr, nullptr, $1); }
    ;

id
    : HASH_AFTER_IDENT
    | %empty                                    { $$ = nullptr; }
    ;

class
    : CLASS_AFTER_IDENT
    | %empty                                    { $$ = nullptr; }
    ;

pseudo_class
    : PSEUDOCLASS_AFTER_IDENT
    | %empty                                    { $$ = nullptr; }
    ;

declarations
    : declaration                               { $$ = state.Add($1, state.NewDeclarations()); }
    | declaration ';' declarations              { $$ = state.Add($1, $3); }
    ;

declaration
    : IDENT ':' expr IMPORTANT_SYM              { $$ = state.NewDeclaration(*$1, *$3, true); }
    | IDENT ':' expr                            { $$ = state.NewDeclaration(*$1, *$3, false); }
    | error                                     { $$ = nullptr; state.unreadable = false; }
    | %empty                                    { $$ = nullptr; }
    ;

expr
    : term
    | expr operator term                        { $$ = state.Join($1, $2, $3); }
    | expr error                                { $$ = state.Skip($1); }
    ;

operator
    : '/'                                       { $$ = '/'; }
    | ','                                       { $$ = ','; }
    | %empty                                    { $$ = ' '; }
    ;

term
    : unary_operator value                      { $$ = $2; $$->insert(0, 1, $1); }
    | value
    | function
    ;

unary_operator
    : '-'                                       { $$ = '-'; }
    | '+'                                       { $$ = '+'; }
    ;

value
    : NUMBER | STRING | PERCENTAGE | LENGTH | EMS | IDENT | hexcolor | URL
    ;

function
    : FUNCTION expr ')'                         { $$ = $2; $$->insert(0, *$1) += ')'; }
    ;

hexcolor
    : HASH                                      { $$ = $1; $$->insert(0, 1, '#'); }
    | HASH_AFTER_IDENT                          { $$ = $1; $$->insert(0, 1, '#'); }
    ;
