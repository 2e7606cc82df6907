<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:str='http://exslt.org/strings' xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'><xsl:template match="/"><r><xsl:copy-of select="."/></r></xsl:template></xsl:stylesheet>
--document--
<?xml version="1.0" encoding="SHIFT_JIS"?><!DOCTYPE a [<!ENTITY e "ee">]><a>&e;� </a>