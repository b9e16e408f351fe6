; SPDX-License-Identifier: GPL-3.0-or-later
; Counts on PORTC of a 16F676, with a table at the top of program
; memory and bytes at the start of the data EEPROM. Assembled with:
;   gpasm -p 16f676 -o vilkku_16f676.hex vilkku_16f676.asm
; Word 0x3FF holds the chip's factory oscillator calibration (a RETLW);
; the program calls it and this file leaves that word out.
        radix   hex

STATUS  equ     0x03
PORTC   equ     0x07
TRISC   equ     0x87
OSCCAL  equ     0x90
RP0     equ     5

        __CONFIG 0x31A4            ; internal oscillator with MCLR kept on, watchdog and brown-out off, power-up timer on; the chip keeps its own band-gap bits 13-12
        __IDLOCS 0x1234            ; one digit per ID word: 1, 2, 3, 4

        org     0x000
        goto    alku
        org     0x004
        retfie
alku    bsf     STATUS, RP0
        call    0x3FF              ; the factory calibration into W
        movwf   OSCCAL & 0x7F
        clrf    TRISC & 0x7F
        bcf     STATUS, RP0
silmukka
        incf    PORTC, f
        goto    silmukka

        org     0x03FB             ; the last usable program words
        retlw   0x11
        retlw   0x22
        retlw   0x33
        retlw   0x44

        org     0x2100
        de      0x01, 0x02, "AB", 0xFF
        end
